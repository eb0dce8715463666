import { EditorContent, useEditor, type Editor } from "@tiptap/react";
import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState, type ReactNode } from "react";
import { cn } from "../../app/ui/cn";
import type { ChatMember } from "../authors";
import { detectLanguage, looksLikeCode } from "./codeDetection";
import { composerExtensions, type LiveInputs } from "./composerExtensions";
import { EditorToolbar } from "./EditorToolbar";
import { SuggestionList } from "./SuggestionList";
import { createSuggestionStore } from "./suggestionStore";
import { mentionCandidates, type SlashCommand } from "./suggestions";

export const EMPTY_HTML = "<p></p>";

export interface MessageEditorHandle {
  /** The current HTML; "" when there is no editor yet. */
  getContent(): string;
  /** Inserts text at the cursor and focuses the editor. */
  insertText(text: string): void;
  focus(): void;
}

export interface MessageRichTextEditorProps {
  placeholder: string;
  /** The owner's text: "" clears the editor, other text replaces it when it differs from the editor's own HTML. */
  content: string;
  onChange(html: string): void;
  onSubmit(): void;
  hasPendingAttachments?: boolean;
  slashCommands?: readonly SlashCommand[];
  /** Workspace members offered after "@" (the two broadcasts always come first). */
  members?: readonly ChatMember[];
  surface?: "composer" | "inline";
  submitOnEnter?: boolean;
  autoFocus?: boolean;
  /** Drawn under the text, beside nothing else: the surface's own buttons. */
  footer?: ReactNode;
  /** Escape with no list open (the inline editors cancel with it). */
  onEscape?(): void;
}

const NO_COMMANDS: readonly SlashCommand[] = [];
const NO_MEMBERS: readonly ChatMember[] = [];

function pasteCode(editor: Editor, event: ClipboardEvent): boolean {
  const text = event.clipboardData?.getData("text/plain") ?? "";
  if (!text || editor.isActive("codeBlock") || !looksLikeCode(text)) return false;
  editor
    .chain()
    .focus()
    .insertContent({ type: "codeBlock", attrs: { language: detectLanguage(text) }, content: [{ type: "text", text }] })
    .run();
  return true;
}

/** The message editor of every surface: channel and thread composers, and the inline edit boxes. */
export const MessageRichTextEditor = forwardRef<MessageEditorHandle, MessageRichTextEditorProps>(function MessageRichTextEditor(
  {
    placeholder,
    content,
    onChange,
    onSubmit,
    hasPendingAttachments = false,
    slashCommands = NO_COMMANDS,
    members = NO_MEMBERS,
    surface = "composer",
    submitOnEnter = true,
    autoFocus = false,
    footer,
    onEscape,
  },
  ref,
) {
  const candidates = useMemo(() => mentionCandidates(members), [members]);
  const live = useRef<LiveInputs>(null as unknown as LiveInputs);
  live.current = { placeholder, submitOnEnter, hasPendingAttachments, slashCommands, mentionCandidates: candidates, onChange, onSubmit };
  const escape = useRef(onEscape);
  escape.current = onEscape;
  const [suggestions] = useState(createSuggestionStore);
  const inline = surface === "inline";

  const editor = useEditor({
    extensions: composerExtensions(live, suggestions),
    content: content || EMPTY_HTML,
    autofocus: autoFocus ? "end" : false,
    onUpdate: ({ editor: current }) => live.current.onChange(current.getHTML()),
    editorProps: {
      attributes: {
        role: "textbox",
        "aria-multiline": "true",
        "aria-label": placeholder,
        class: cn("message-body outline-none text-sm text-ink", inline ? "min-h-8 px-2 py-1.5" : "max-h-60 min-h-10 overflow-y-auto px-3 py-2"),
      },
      handlePaste: (_view, event) => (editorRef.current ? pasteCode(editorRef.current, event) : false),
      handleKeyDown: (_view, event) => {
        if (event.key !== "Escape" || suggestions.getState().open || !escape.current) return false;
        escape.current();
        return true;
      },
      handleDOMEvents: {
        // Links are for reading, not for leaving the editor.
        click: (_view, event) => {
          if (event.target instanceof Element && event.target.closest("a")) event.preventDefault();
          return false;
        },
      },
    },
  });
  const editorRef = useRef<Editor | null>(null);
  editorRef.current = editor;

  // The owner's text wins only when it differs: the editor's own echo must not reset the cursor.
  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    const own = editor.getHTML();
    if (content === "") {
      if (own !== EMPTY_HTML) editor.commands.clearContent(false);
    } else if (content !== own) {
      editor.commands.setContent(content, { emitUpdate: false });
    }
  }, [editor, content]);

  useEffect(() => {
    editor?.setOptions({ editorProps: { ...editor.options.editorProps, attributes: { ...editor.options.editorProps.attributes, "aria-label": placeholder } } });
    // A new placeholder text shows only after the view redraws its decorations.
    if (editor && !editor.isDestroyed) editor.view.dispatch(editor.state.tr);
  }, [editor, placeholder]);

  useImperativeHandle(
    ref,
    () => ({
      getContent: () => (editor && !editor.isDestroyed ? editor.getHTML() : ""),
      insertText: (text) => {
        if (editor && !editor.isDestroyed) editor.chain().focus().insertContent(text).run();
      },
      focus: () => editor?.commands.focus(),
    }),
    [editor],
  );

  return (
    <div className="min-w-0">
      {editor && <EditorToolbar editor={editor} compact={inline} />}
      <EditorContent editor={editor} />
      {footer}
      <SuggestionList store={suggestions} />
    </div>
  );
});
