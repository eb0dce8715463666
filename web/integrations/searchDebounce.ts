/** Applies only the last text, `delayMs` after the last keystroke; `flush` applies at once. */
export function createDebouncer(delayMs: number, apply: (text: string) => void) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    schedule(text: string): void {
      cancel();
      timer = setTimeout(() => {
        timer = null;
        apply(text);
      }, delayMs);
    },
    flush(text: string): void {
      cancel();
      apply(text);
    },
    cancel,
  };
}
