// The code highlighter arrives in its own chunk the first time a code block is shown;
// items drawn before then show the plain block and redraw once it is here (same text,
// same height, so the list does not move).

export type HighlightCode = (code: Element) => void;

let highlight: HighlightCode | null = null;
let pending: Promise<HighlightCode | null> | null = null;
const listeners = new Set<() => void>();

export function currentHighlighter(): HighlightCode | null {
  return highlight;
}

export function subscribeHighlighter(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function loadHighlighter(): Promise<HighlightCode | null> {
  pending ??= import("./codeHighlight").then(
    (module) => {
      highlight = module.highlightCodeElement;
      for (const listener of listeners) listener();
      return highlight;
    },
    (error: unknown) => {
      console.error("[MessageRenderer] Failed to load the code highlighter:", error);
      pending = null;
      return null;
    },
  );
  return pending;
}
