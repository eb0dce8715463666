// The six one-digit boxes of the reset code: what typing, pasting and
// Backspace do to the digits and which box takes the focus.

export const CODE_LENGTH = 6;

export interface CodeBoxesChange {
  digits: string[];
  focus: number;
}

export function emptyCode(): string[] {
  return Array.from({ length: CODE_LENGTH }, () => "");
}

/** Text entered into box `index`: one digit moves on; several (a paste) fill from here on. */
export function enterCode(digits: readonly string[], index: number, text: string): CodeBoxesChange {
  const incoming = text.replace(/\D/g, "");
  const next = [...digits];
  if (!incoming) {
    if (text === "") next[index] = "";
    return { digits: next, focus: index };
  }
  const room = CODE_LENGTH - index;
  const taken = incoming.slice(0, room);
  for (let i = 0; i < taken.length; i += 1) next[index + i] = taken[i] ?? "";
  return { digits: next, focus: Math.min(index + taken.length, CODE_LENGTH - 1) };
}

/** Backspace in box `index`: an empty box hands the focus back. */
export function backspaceCode(digits: readonly string[], index: number): CodeBoxesChange | null {
  if (digits[index]) return null;
  return index > 0 ? { digits: [...digits], focus: index - 1 } : null;
}

export function codeComplete(digits: readonly string[]): boolean {
  return digits.length === CODE_LENGTH && digits.every((d) => /^\d$/.test(d));
}
