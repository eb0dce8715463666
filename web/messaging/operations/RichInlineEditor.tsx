import { Placeholder } from "@tiptap/extensions";
import { EditorContent, Extension, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { useEffect, useRef, useState } from "react";
import { sanitizeMessageHtml } from "../sanitizeMessageHtml";
import type { InlineEditorProps } from "./InlineEditor";

/** A small rich-text editor for edits, so a message keeps its formatting. Enter saves, Shift+Enter breaks the line. */
export function RichInlineEditor({ html, placeholder, onSave, onCancel }: InlineEditorProps) {
  const [saving, setSaving] = useState(false);
  const saveRef = useRef<() => void>(() => {});
  const editor = useEditor({
    extensions: [
      StarterKit.configure({ heading: false, horizontalRule: false, blockquote: false }),
      Placeholder.configure({ placeholder }),
      Extension.create({
        name: "saveOnEnter",
        addKeyboardShortcuts: () => ({
          Enter: () => {
            saveRef.current();
            return true;
          },
          Escape: () => {
            onCancel();
            return true;
          },
        }),
      }),
    ],
    content: sanitizeMessageHtml(html),
    autofocus: "end",
    editorProps: { attributes: { role: "textbox", "aria-multiline": "true", "aria-label": placeholder, class: "message-body min-h-8 px-2 py-1.5 text-sm text-ink outline-none" } },
  });

  useEffect(() => {
    if (editor && !editor.isFocused) editor.commands.setContent(sanitizeMessageHtml(html));
  }, [editor, html]);

  saveRef.current = () => {
    if (!editor || saving) return;
    setSaving(true);
    onSave(editor.getHTML()).then(
      () => setSaving(false),
      () => setSaving(false),
    );
  };

  return (
    <div className="mt-1 rounded-md border border-hair-strong bg-surface">
      <EditorContent editor={editor} />
      <div className="flex justify-end gap-2 border-t border-hair px-2 py-1.5">
        <button type="button" onClick={onCancel} className="rounded-md px-2.5 py-1 text-xs font-medium text-ink hover:bg-surface-sunken">
          Cancel
        </button>
        <button
          type="button"
          onClick={() => saveRef.current()}
          disabled={saving}
          className="rounded-md bg-accent px-2.5 py-1 text-xs font-medium text-ink-inverse hover:bg-accent-hover disabled:opacity-60"
        >
          Save
        </button>
      </div>
    </div>
  );
}
