// The composer's text per conversation, for the life of the page: a draft typed
// in one conversation must never follow the member into the next one, where
// Enter would post it there.

const drafts = new Map<string, string>();

export function draftFor(conversationId: string): string {
  return drafts.get(conversationId) ?? "";
}

export function keepDraft(conversationId: string, html: string): void {
  if (html === "" || html === "<p></p>") drafts.delete(conversationId);
  else drafts.set(conversationId, html);
}

export function clearDraft(conversationId: string): void {
  drafts.delete(conversationId);
}

/** Every draft goes when the session changes hands. */
export function clearAllDrafts(): void {
  drafts.clear();
}
