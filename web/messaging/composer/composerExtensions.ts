// The editor's extensions: only what a message may hold (no headings, quotes or
// rules), mentions, slash commands, highlighted code blocks, and the composer's
// own Enter and Shift+Enter at a priority above the editor's bindings.
import { CodeBlockLowlight } from "@tiptap/extension-code-block-lowlight";
import Mention from "@tiptap/extension-mention";
import { Placeholder } from "@tiptap/extensions";
import { PluginKey } from "@tiptap/pm/state";
import { Extension, ReactNodeViewRenderer, type Editor, type Extensions } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import Suggestion, { exitSuggestion, type SuggestionProps } from "@tiptap/suggestion";
import { CodeBlockView } from "./CodeBlockView";
import { lowlight } from "./lowlightSetup";
import { hideList, listKey, showList, type SuggestionStore } from "./suggestionStore";
import { filterCommands, filterMentions, type MentionCandidate, type SlashCommand } from "./suggestions";

/** What the extensions read at the moment they act, so the editor never needs rebuilding. */
export interface LiveInputs {
  placeholder: string;
  submitOnEnter: boolean;
  hasPendingAttachments: boolean;
  slashCommands: readonly SlashCommand[];
  mentionCandidates: readonly MentionCandidate[];
  onChange(html: string): void;
  onSubmit(): void;
}

const mentionKey = new PluginKey("mentionSuggestion");
const slashKey = new PluginKey("slashSuggestion");
const FENCE = /^```([a-z]*)$/;

/** A paragraph holding only ``` (and a language) becomes a code block; answers whether it did. */
function fenceToCodeBlock(editor: Editor): boolean {
  const { $from, empty } = editor.state.selection;
  if (!empty || $from.parent.type.name !== "paragraph") return false;
  const match = FENCE.exec($from.parent.textContent);
  if (!match) return false;
  const start = $from.start();
  return editor
    .chain()
    .deleteRange({ from: start, to: start + $from.parent.content.size })
    .setCodeBlock(match[1] ? { language: match[1] } : undefined)
    .run();
}

function submitKeys(live: { current: LiveInputs }, suggestions: SuggestionStore) {
  return Extension.create({
    name: "composerKeys",
    priority: 1000,
    addKeyboardShortcuts() {
      return {
        Enter: ({ editor }) => {
          // An open list owns Enter; an IME composition keeps it to commit its text.
          if (suggestions.getState().open || editor.view.composing) return false;
          if (fenceToCodeBlock(editor)) return true;
          const inputs = live.current;
          if (!inputs.submitOnEnter) return false;
          if (editor.getText().trim() === "" && !inputs.hasPendingAttachments) return false;
          inputs.onChange(editor.getHTML());
          requestAnimationFrame(() => live.current.onSubmit());
          return true;
        },
        "Shift-Enter": ({ editor }) =>
          editor.commands.first(({ commands }) => [
            // Inside a code block a new line stays in the block.
            () => editor.isActive("codeBlock") && commands.newlineInCode(),
            () => commands.splitListItem("listItem"),
            () => commands.createParagraphNear(),
            () => commands.liftEmptyBlock(),
            () => commands.splitBlock(),
          ]),
      };
    },
  });
}

function listRenderer<T, S>(store: SuggestionStore, kind: "mention" | "slash", key: PluginKey, select: (item: T) => S) {
  return () => {
    let exit = () => {};
    const show = (props: SuggestionProps<T, S>) => {
      exit = () => exitSuggestion(props.editor.view, key);
      const pick = (item: T) => props.command(select(item));
      showList(store, { kind, items: props.items, loading: props.loading, rect: props.clientRect?.() ?? null, pick } as Parameters<typeof showList>[1]);
    };
    return {
      onStart: show,
      onUpdate: show,
      onKeyDown: ({ event }: { event: KeyboardEvent }) => listKey(store, event.key, exit),
      onExit: () => hideList(store),
    };
  };
}

function slashCommands(live: { current: LiveInputs }, store: SuggestionStore) {
  return Extension.create({
    name: "slashCommands",
    addProseMirrorPlugins() {
      return [
        Suggestion<SlashCommand, SlashCommand>({
          editor: this.editor,
          pluginKey: slashKey,
          char: "/",
          startOfLine: true,
          allow: () => live.current.slashCommands.length > 0,
          items: ({ query }) => filterCommands(live.current.slashCommands, query),
          command: ({ editor, range, props }) => {
            editor.chain().focus().deleteRange(range).run();
            props.action();
          },
          render: listRenderer<SlashCommand, SlashCommand>(store, "slash", slashKey, (item) => item),
        }),
      ];
    },
  });
}

export function composerExtensions(live: { current: LiveInputs }, suggestions: SuggestionStore): Extensions {
  return [
    StarterKit.configure({
      heading: false,
      blockquote: false,
      horizontalRule: false,
      underline: false,
      codeBlock: false,
      link: { openOnClick: false, autolink: true, defaultProtocol: "https", protocols: ["mailto", "tel"] },
    }),
    CodeBlockLowlight.extend({ addNodeView: () => ReactNodeViewRenderer(CodeBlockView) }).configure({ lowlight }),
    Placeholder.configure({ placeholder: () => live.current.placeholder }),
    Mention.configure({
      HTMLAttributes: { class: "mention" },
      suggestion: {
        char: "@",
        pluginKey: mentionKey,
        items: ({ query }) => filterMentions(live.current.mentionCandidates, query),
        // Only the id and label travel in the message; one space follows the mention.
        command: ({ editor, range, props }) => {
          editor
            .chain()
            .focus()
            .insertContentAt(range, [
              { type: "mention", attrs: { id: props.id, label: props.label, mentionSuggestionChar: "@" } },
              { type: "text", text: " " },
            ])
            .run();
        },
        render: listRenderer<MentionCandidate, { id: string; label: string }>(suggestions, "mention", mentionKey, (item) => ({ id: item.id, label: item.label })),
      },
    }),
    slashCommands(live, suggestions),
    submitKeys(live, suggestions),
  ];
}
