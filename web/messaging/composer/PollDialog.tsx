import * as Dialog from "@radix-ui/react-dialog";
import { Plus, X } from "lucide-react";
import { useState } from "react";
import { failureMessage } from "../../api/request";
import { checkPoll, initialPollDraft, MAX_OPTIONS, MIN_OPTIONS, OPTION_LIMIT, QUESTION_LIMIT, type PollDraft } from "./pollForm";

export interface PollDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** Sends the poll; a rejection's message is shown in the dialog. */
  createPoll(question: string, options: string[]): Promise<void>;
}

/** "Create Poll": a question and 2 to 10 options. */
export default function PollDialog({ open, onOpenChange, createPoll }: PollDialogProps) {
  const [draft, setDraft] = useState<PollDraft>(initialPollDraft);
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);

  const reset = () => {
    setDraft(initialPollDraft());
    setError(null);
  };
  const close = () => {
    if (sending) return;
    reset();
    onOpenChange(false);
  };
  const submit = async (event: React.FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const check = checkPoll(draft);
    if (!check.ok) {
      setError(check.error);
      return;
    }
    setError(null);
    setSending(true);
    try {
      await createPoll(check.question, check.options);
      setSending(false);
      reset();
      onOpenChange(false);
    } catch (failure) {
      setSending(false);
      setError(failureMessage(failure, "Failed to create poll"));
    }
  };
  const setOption = (index: number, value: string) => setDraft((d) => ({ ...d, options: d.options.map((o, i) => (i === index ? value : o)) }));
  const field = "w-full rounded-md border border-hair bg-surface px-3 py-2 text-sm text-ink outline-none focus:border-hair-strong disabled:opacity-60";

  return (
    <Dialog.Root open={open} onOpenChange={(next) => (next ? onOpenChange(true) : close())}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed left-1/2 top-1/2 z-50 w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-xl border border-hair bg-surface p-5 shadow-popover"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            document.getElementById("poll-question")?.focus();
          }}
        >
          <div className="flex items-center justify-between">
            <Dialog.Title className="text-base font-semibold text-ink">Create Poll</Dialog.Title>
            <button type="button" aria-label="Close" onClick={close} disabled={sending} className="rounded-md p-1 text-ink-muted hover:bg-surface-sunken disabled:opacity-50">
              <X className="size-4" strokeWidth={1.75} />
            </button>
          </div>
          <form onSubmit={(event) => void submit(event)} className="mt-4 space-y-4">
            <div>
              <label htmlFor="poll-question" className="text-sm font-medium text-ink">
                Question <span className="text-danger">*</span>
              </label>
              <input
                id="poll-question"
                className={`${field} mt-1`}
                placeholder="What would you like to ask?"
                maxLength={QUESTION_LIMIT}
                value={draft.question}
                disabled={sending}
                onChange={(event) => setDraft((d) => ({ ...d, question: event.target.value }))}
              />
            </div>
            <fieldset className="space-y-2">
              <legend className="text-sm font-medium text-ink">
                Options <span className="text-danger">*</span> <span className="font-normal text-ink-muted">(at least 2 required)</span>
              </legend>
              {draft.options.map((option, index) => (
                <div key={index} className="flex items-center gap-2">
                  <input
                    className={field}
                    placeholder={`Option ${index + 1}`}
                    aria-label={`Option ${index + 1}`}
                    maxLength={OPTION_LIMIT}
                    value={option}
                    disabled={sending}
                    onChange={(event) => setOption(index, event.target.value)}
                  />
                  {draft.options.length > MIN_OPTIONS && (
                    <button
                      type="button"
                      aria-label={`Remove option ${index + 1}`}
                      disabled={sending}
                      onClick={() => setDraft((d) => ({ ...d, options: d.options.filter((_, i) => i !== index) }))}
                      className="rounded-md p-1.5 text-ink-muted hover:bg-surface-sunken disabled:opacity-50"
                    >
                      <X className="size-4" strokeWidth={1.75} />
                    </button>
                  )}
                </div>
              ))}
              {draft.options.length < MAX_OPTIONS ? (
                <button
                  type="button"
                  disabled={sending}
                  onClick={() => setDraft((d) => ({ ...d, options: [...d.options, ""] }))}
                  className="inline-flex items-center gap-1 text-sm font-medium text-accent hover:underline disabled:opacity-50"
                >
                  <Plus className="size-4" strokeWidth={1.75} /> Add Option
                </button>
              ) : (
                <p className="text-xs text-ink-muted">Maximum 10 options allowed</p>
              )}
            </fieldset>
            {error && <p role="alert" className="text-sm text-danger">{error}</p>}
            <div className="flex justify-end gap-2">
              <button type="button" onClick={close} disabled={sending} className="rounded-md px-3 py-1.5 text-sm font-medium text-ink hover:bg-surface-sunken disabled:opacity-50">
                Cancel
              </button>
              <button type="submit" disabled={sending} className="rounded-md bg-accent px-3 py-1.5 text-sm font-medium text-ink-inverse hover:bg-accent-hover disabled:opacity-60">
                {sending ? "Creating..." : "Create Poll"}
              </button>
            </div>
          </form>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
