import type { StoreApi } from "zustand/vanilla";
import type { ThreadSelection } from "../messaging/threads/threadStore";

interface ShownMessages {
  channelId: string | null;
  messages: ReadonlyMap<string, { text: string }>;
}

/** How long a thread waits for its message to arrive before it gives up. */
export const THREAD_WAIT_MS = 15_000;

let pending: (() => void) | null = null;

/**
 * Opens a thread once its parent message is in the open channel: the panel shows the
 * parent's text, which only the loaded message has. A later request replaces an
 * earlier one still waiting; leaving for another channel drops it.
 */
export function openThreadWhenShown(
  messages: Pick<StoreApi<ShownMessages>, "getState" | "subscribe">,
  open: (selection: ThreadSelection) => void,
  channelId: string,
  parentMessageId: string,
  waitMs = THREAD_WAIT_MS,
): () => void {
  pending?.();
  let done = false;
  const finish = () => {
    if (done) return;
    done = true;
    unsubscribe();
    clearTimeout(timer);
    if (pending === finish) pending = null;
  };
  const check = (state: ShownMessages, previous?: ShownMessages) => {
    // Once the channel was shown and then left, the thread would open in the wrong place.
    if (previous && previous.channelId === channelId && state.channelId !== channelId) {
      finish();
      return;
    }
    if (state.channelId !== channelId) return;
    const parent = state.messages.get(parentMessageId);
    if (!parent) return;
    finish();
    open({ channelId, messageId: parentMessageId, messageText: parent.text });
  };
  const unsubscribe = messages.subscribe((state, previous) => check(state, previous));
  const timer = setTimeout(finish, waitMs);
  pending = finish;
  check(messages.getState());
  return finish;
}
