import { Pin } from "lucide-react";
import { useStore } from "zustand";
import { requestMessageJump } from "../messageJump";
import type { MessageOperations } from "./messageOperations";
import { pinButtonTitle } from "./pinStore";

/** The title bar's pin button: the count in its title; a click centres and lights the first pin's message when it is loaded. */
export function PinnedButton({ operations }: { operations: MessageOperations }) {
  const pins = useStore(operations.pins.state, (state) => state.pins);
  const title = pinButtonTitle(pins.length);
  const showFirst = () => {
    const first = pins[0];
    const { channelId, messages } = operations.channelStore.snapshot;
    if (first && channelId && messages.has(first.message_id)) requestMessageJump(channelId, first.message_id);
  };
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={showFirst}
      className="ml-auto flex h-8 shrink-0 items-center gap-1 rounded-md px-2 text-sm text-ink-muted hover:bg-surface-sunken hover:text-ink"
    >
      <Pin className="size-4" strokeWidth={1.75} />
      {pins.length > 0 && <span className="tabular-nums">{pins.length}</span>}
    </button>
  );
}
