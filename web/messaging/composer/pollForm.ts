// The poll dialog's rules, apart from the dialog.

export const QUESTION_LIMIT = 200;
export const OPTION_LIMIT = 100;
export const MIN_OPTIONS = 2;
export const MAX_OPTIONS = 10;

export interface PollDraft {
  question: string;
  options: string[];
}

export type PollCheck = { ok: true; question: string; options: string[] } | { ok: false; error: string };

export function initialPollDraft(): PollDraft {
  return { question: "", options: ["", ""] };
}

/** The question trimmed and the non-blank options as typed, or the text to show. */
export function checkPoll(draft: PollDraft): PollCheck {
  const question = draft.question.trim();
  if (question === "") return { ok: false, error: "Please enter a question" };
  const options = draft.options.filter((option) => option.trim() !== "");
  if (options.length < MIN_OPTIONS) return { ok: false, error: "Please provide at least 2 options" };
  return { ok: true, question, options };
}
