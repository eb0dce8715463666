import { NodeViewContent, NodeViewWrapper, type ReactNodeViewProps } from "@tiptap/react";
import { CODE_LANGUAGES } from "./codeDetection";

/** A code block with its language selector: "auto" lets the highlighter guess. */
export function CodeBlockView({ node, updateAttributes, editor }: ReactNodeViewProps) {
  const language = typeof node.attrs.language === "string" && node.attrs.language ? node.attrs.language : "null";
  const known = language === "null" || (CODE_LANGUAGES as readonly string[]).includes(language);
  return (
    <NodeViewWrapper className="relative">
      <select
        contentEditable={false}
        aria-label="Code language"
        value={language}
        disabled={!editor.isEditable}
        onChange={(event) => updateAttributes({ language: event.target.value === "null" ? null : event.target.value })}
        className="absolute right-1.5 top-1.5 z-10 rounded border border-hair bg-surface px-1 py-0.5 text-[11px] text-ink-muted"
      >
        <option value="null">auto</option>
        <option disabled>—</option>
        {CODE_LANGUAGES.map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
        {!known && <option value={language}>{language}</option>}
      </select>
      <pre>
        <NodeViewContent<"code"> as="code" className={language === "null" ? undefined : `language-${language}`} />
      </pre>
    </NodeViewWrapper>
  );
}
