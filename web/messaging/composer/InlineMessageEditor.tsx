import { useRef, useState } from "react";
import type { InlineEditorProps } from "../operations/InlineEditor";
import { sanitizeMessageHtml } from "../sanitizeMessageHtml";
import { MessageRichTextEditor, type MessageEditorHandle } from "./MessageRichTextEditor";

/** The edit box of a message or reply: the composer's editor, drawn smaller; Enter saves, Escape cancels. */
export function InlineMessageEditor({ html, placeholder, onSave, onCancel }: InlineEditorProps) {
  const editor = useRef<MessageEditorHandle>(null);
  const [saving, setSaving] = useState(false);
  const [initial] = useState(() => sanitizeMessageHtml(html));
  const [text, setText] = useState(initial);
  // Until the member types, the box follows the message's current text.
  const [touched, setTouched] = useState(false);
  const shown = touched ? text : sanitizeMessageHtml(html);

  const save = () => {
    if (saving) return;
    const content = editor.current?.getContent() || text;
    setSaving(true);
    onSave(content).then(
      () => setSaving(false),
      () => setSaving(false),
    );
  };

  return (
    <div className="mt-1 rounded-md border border-hair-strong bg-surface">
      <MessageRichTextEditor
        ref={editor}
        surface="inline"
        placeholder={placeholder}
        content={shown}
        autoFocus
        onChange={(next) => {
          setTouched(true);
          setText(next);
        }}
        onSubmit={save}
        onEscape={onCancel}
      />
      <div className="flex justify-end gap-2 border-t border-hair px-2 py-1.5">
        <button type="button" onClick={onCancel} className="rounded-md px-2.5 py-1 text-xs font-medium text-ink hover:bg-surface-sunken">
          Cancel
        </button>
        <button
          type="button"
          onClick={save}
          disabled={saving}
          className="rounded-md bg-accent px-2.5 py-1 text-xs font-medium text-ink-inverse hover:bg-accent-hover disabled:opacity-60"
        >
          Save
        </button>
      </div>
    </div>
  );
}
