import { useEditorState, type Editor } from "@tiptap/react";
import { Bold, Code, Italic, Link, List, ListOrdered, SquareCode, Strikethrough, type LucideIcon } from "lucide-react";
import { cn } from "../../app/ui/cn";
import { linkAddress } from "./linkUrl";

interface ToolButton {
  title: string;
  icon: LucideIcon;
  mark: string;
  run(editor: Editor): void;
}

function askForLink(editor: Editor): void {
  const answer = window.prompt("Enter URL:");
  if (answer === null) return;
  const href = linkAddress(answer);
  if (!href) return;
  editor.chain().focus().extendMarkRange("link").setLink({ href }).run();
}

const GROUPS: readonly (readonly ToolButton[])[] = [
  [
    { title: "Bold (Cmd+B)", icon: Bold, mark: "bold", run: (e) => e.chain().focus().toggleBold().run() },
    { title: "Italic (Cmd+I)", icon: Italic, mark: "italic", run: (e) => e.chain().focus().toggleItalic().run() },
    { title: "Strikethrough", icon: Strikethrough, mark: "strike", run: (e) => e.chain().focus().toggleStrike().run() },
  ],
  [
    { title: "Add Link (Cmd+K)", icon: Link, mark: "link", run: askForLink },
    { title: "Bullet List", icon: List, mark: "bulletList", run: (e) => e.chain().focus().toggleBulletList().run() },
    { title: "Numbered List", icon: ListOrdered, mark: "orderedList", run: (e) => e.chain().focus().toggleOrderedList().run() },
  ],
  [
    { title: "Code", icon: Code, mark: "code", run: (e) => e.chain().focus().toggleCode().run() },
    { title: "Code Block", icon: SquareCode, mark: "codeBlock", run: (e) => e.chain().focus().toggleCodeBlock().run() },
  ],
];

const MARKS = GROUPS.flat().map((button) => button.mark);

/** Formatting buttons over the editor; each shows whether its format is on at the cursor. */
export function EditorToolbar({ editor, compact = false }: { editor: Editor; compact?: boolean }) {
  const flags = useEditorState({
    editor,
    selector: ({ editor: current }) => MARKS.map((mark) => current.isActive(mark)),
    equalityFn: (a, b) => !!b && a.every((on, i) => on === b[i]),
  });
  let index = 0;
  return (
    <div role="toolbar" aria-label="Formatting" className={cn("flex items-center gap-0.5", compact ? "px-1 py-0.5" : "px-2 py-1")}>
      {GROUPS.map((group, groupIndex) => (
        <div key={groupIndex} className="flex items-center gap-0.5">
          {groupIndex > 0 && <span role="separator" aria-orientation="vertical" className="mx-1 h-4 w-px bg-hair" />}
          {group.map((button) => {
            const on = flags[index++] ?? false;
            const Icon = button.icon;
            return (
              <button
                key={button.title}
                type="button"
                title={button.title}
                aria-label={button.title}
                aria-pressed={on}
                // Keep the selection: the button acts on what is selected.
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => button.run(editor)}
                className={cn(
                  "inline-flex items-center justify-center rounded text-ink-muted hover:bg-surface-sunken hover:text-ink",
                  compact ? "size-6" : "size-7",
                  on && "bg-surface-sunken text-ink",
                )}
              >
                <Icon aria-hidden="true" strokeWidth={1.75} className={compact ? "size-3.5" : "size-4"} />
              </button>
            );
          })}
        </div>
      ))}
    </div>
  );
}
