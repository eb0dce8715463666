import { lazy, Suspense } from "react";

export interface InlineEditorProps {
  /** The message's current HTML; the editor follows it until the user types. */
  html: string;
  placeholder: string;
  /** Resolves when saved; a rejection keeps the editor open. */
  onSave(html: string): Promise<void>;
  onCancel(): void;
}

// The rich-text editor is most of the workspace's script weight and only an edit needs
// it, so it loads in a chunk of its own on the first edit.
const RichInlineEditor = lazy(async () => ({ default: (await import("../composer/InlineMessageEditor")).InlineMessageEditor }));

/** A small rich-text editor for edits, so a message keeps its formatting. Enter saves, Shift+Enter breaks the line. */
export function InlineEditor(props: InlineEditorProps) {
  return (
    <Suspense fallback={<EditorLoading onCancel={props.onCancel} />}>
      <RichInlineEditor {...props} />
    </Suspense>
  );
}

/** Holds the editor's place (same frame and buttons) for the moment its chunk takes to arrive. */
function EditorLoading({ onCancel }: { onCancel(): void }) {
  return (
    <div className="mt-1 rounded-md border border-hair-strong bg-surface" aria-busy="true">
      <p className="message-body min-h-8 px-2 py-1.5 text-sm text-ink-subtle">Loading editor...</p>
      <div className="flex justify-end gap-2 border-t border-hair px-2 py-1.5">
        <button type="button" onClick={onCancel} className="rounded-md px-2.5 py-1 text-xs font-medium text-ink hover:bg-surface-sunken">
          Cancel
        </button>
      </div>
    </div>
  );
}
