import { EditorContent, useEditor, useEditorState, type Editor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { Placeholder } from "@tiptap/extensions";
import { Bold, Code, Heading1, Heading2, Italic, List, ListOrdered, type LucideIcon } from "lucide-react";
import { Fragment, useEffect } from "react";
import { cn } from "../app/ui/cn";
import { sanitizePostHtml } from "./sanitizePostHtml";

export interface PostEditorProps {
  content: string;
  onChange?(html: string): void;
  editable?: boolean;
  disabled?: boolean;
  placeholder?: string;
  className?: string;
}

// Body typography, kept with the editor that writes these elements.
const BODY_CLASS = [
  "text-sm leading-relaxed text-ink",
  "[&_h1]:mt-3 [&_h1]:mb-2 [&_h1]:text-2xl [&_h1]:font-semibold",
  "[&_h2]:mt-3 [&_h2]:mb-2 [&_h2]:text-xl [&_h2]:font-semibold",
  "[&_h3]:mt-2 [&_h3]:mb-1 [&_h3]:text-lg [&_h3]:font-semibold",
  "[&_p]:my-1.5 [&_ul]:my-1.5 [&_ul]:list-disc [&_ul]:pl-6 [&_ol]:my-1.5 [&_ol]:list-decimal [&_ol]:pl-6",
  "[&_blockquote]:my-2 [&_blockquote]:border-l-2 [&_blockquote]:border-hair-strong [&_blockquote]:pl-3 [&_blockquote]:text-ink-muted",
  "[&_pre]:my-2 [&_pre]:overflow-x-auto [&_pre]:rounded-md [&_pre]:bg-code-bg [&_pre]:p-3 [&_pre]:font-mono [&_pre]:text-xs",
  "[&_:not(pre)>code]:rounded [&_:not(pre)>code]:bg-code-bg [&_:not(pre)>code]:px-1 [&_:not(pre)>code]:font-mono",
  "[&_a]:text-signal [&_a]:underline [&_hr]:my-3 [&_hr]:border-hair",
  "[&_.is-editor-empty:first-child]:before:pointer-events-none [&_.is-editor-empty:first-child]:before:float-left",
  "[&_.is-editor-empty:first-child]:before:h-0 [&_.is-editor-empty:first-child]:before:text-ink-subtle",
  "[&_.is-editor-empty:first-child]:before:content-[attr(data-placeholder)]",
].join(" ");

interface ToolbarButton {
  label: string;
  icon: LucideIcon;
  isActive(editor: Editor): boolean;
  toggle(editor: Editor): void;
}

// Groups are separated in the toolbar.
const TOOLBAR: ToolbarButton[][] = [
  [
    { label: "Bold", icon: Bold, isActive: (e) => e.isActive("bold"), toggle: (e) => e.chain().focus().toggleBold().run() },
    { label: "Italic", icon: Italic, isActive: (e) => e.isActive("italic"), toggle: (e) => e.chain().focus().toggleItalic().run() },
  ],
  [
    {
      label: "Heading 1",
      icon: Heading1,
      isActive: (e) => e.isActive("heading", { level: 1 }),
      toggle: (e) => e.chain().focus().toggleHeading({ level: 1 }).run(),
    },
    {
      label: "Heading 2",
      icon: Heading2,
      isActive: (e) => e.isActive("heading", { level: 2 }),
      toggle: (e) => e.chain().focus().toggleHeading({ level: 2 }).run(),
    },
  ],
  [
    { label: "Bullet List", icon: List, isActive: (e) => e.isActive("bulletList"), toggle: (e) => e.chain().focus().toggleBulletList().run() },
    {
      label: "Numbered List",
      icon: ListOrdered,
      isActive: (e) => e.isActive("orderedList"),
      toggle: (e) => e.chain().focus().toggleOrderedList().run(),
    },
  ],
  [{ label: "Code Block", icon: Code, isActive: (e) => e.isActive("codeBlock"), toggle: (e) => e.chain().focus().toggleCodeBlock().run() }],
];

function Toolbar({ editor, disabled }: { editor: Editor; disabled: boolean }) {
  const active = useEditorState({
    editor,
    selector: ({ editor: current }) => TOOLBAR.flat().map((button) => button.isActive(current)),
  });
  let index = 0;
  return (
    <div role="toolbar" aria-label="Formatting" className="flex flex-wrap items-center gap-0.5 border-b border-hair px-1.5 py-1">
      {TOOLBAR.map((group, groupIndex) => (
        <Fragment key={groupIndex}>
          {groupIndex > 0 && <span aria-hidden="true" className="mx-1 h-5 w-px bg-hair" />}
          {group.map((button) => {
            const on = active[index++] ?? false;
            const Icon = button.icon;
            return (
              <button
                key={button.label}
                type="button"
                aria-label={button.label}
                title={button.label}
                aria-pressed={on}
                disabled={disabled}
                onClick={() => button.toggle(editor)}
                className={cn(
                  "inline-flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink disabled:opacity-50",
                  on && "bg-accent-soft text-ink",
                )}
              >
                <Icon className="size-4" strokeWidth={1.75} />
              </button>
            );
          })}
        </Fragment>
      ))}
    </div>
  );
}

/** The rich-text editor of post bodies; read-only it shows a body without toolbar or border. */
export function PostEditor({ content, onChange, editable = true, disabled = false, placeholder = "Start writing...", className }: PostEditorProps) {
  const editor = useEditor({
    extensions: [
      StarterKit.configure({
        heading: { levels: [1, 2, 3] },
        link: { openOnClick: !editable, autolink: true, protocols: ["mailto"], HTMLAttributes: { rel: "noopener noreferrer nofollow", target: "_blank" } },
      }),
      Placeholder.configure({ placeholder }),
    ],
    content: editable ? content : sanitizePostHtml(content),
    editable: editable && !disabled,
    onUpdate: ({ editor: current }) => onChange?.(current.getHTML()),
    editorProps: {
      attributes: {
        class: cn(BODY_CLASS, "max-w-none focus:outline-none", editable && "min-h-40 max-h-80 overflow-y-auto px-3 py-2"),
        ...(editable ? { "aria-label": placeholder, role: "textbox", "aria-multiline": "true" } : {}),
      },
    },
  });

  useEffect(() => {
    editor?.setEditable(editable && !disabled);
  }, [editor, editable, disabled]);

  // A shown body follows the post it belongs to; an editable one is owned by the person typing.
  useEffect(() => {
    if (!editor || editable) return;
    const clean = sanitizePostHtml(content);
    if (editor.getHTML() !== clean) editor.commands.setContent(clean, { emitUpdate: false });
  }, [editor, editable, content]);

  if (!editable) return <EditorContent editor={editor} className={className} />;
  return (
    <div className={cn("rounded-md border border-hair bg-surface", className)}>
      {editor && <Toolbar editor={editor} disabled={disabled} />}
      <EditorContent editor={editor} />
    </div>
  );
}
