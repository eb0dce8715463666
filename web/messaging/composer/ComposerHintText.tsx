/** The line under the composers. */
export function ComposerHintText() {
  return (
    <p className="mt-1 text-[11px] text-ink-subtle">
      <strong>Enter</strong> to send {"\u00B7"} <strong>Shift + Enter</strong> for a new line
    </p>
  );
}
