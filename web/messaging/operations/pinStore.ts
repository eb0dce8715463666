import { createStore, type StoreApi } from "zustand/vanilla";
import type { MessageOperationEndpoints, WireRecord } from "../../api/chat/messageOperations";

/** A pin of the open channel, in the service's field names. */
export interface ChannelPin {
  id: string;
  message_id: string;
  pinned_by: string | null;
  pinned_at: number | string | null;
  message_text: string | null;
  message_deleted: boolean | null;
  message_user_id: string | null;
}

export interface PinState {
  channelId: string | null;
  pins: ChannelPin[];
  loading: boolean;
  error: string | null;
}

const initial: PinState = { channelId: null, pins: [], loading: false, error: null };

function idText(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" || typeof value === "number" ? String(value) : null;
}

function timeOrNull(value: unknown): number | string | null {
  return typeof value === "number" || typeof value === "string" ? value : null;
}

export function pinFromWire(wire: WireRecord): ChannelPin {
  return {
    id: idText(wire.id),
    message_id: idText(wire.message_id),
    pinned_by: textOrNull(wire.pinned_by),
    pinned_at: timeOrNull(wire.pinned_at),
    message_text: textOrNull(wire.message_text),
    message_deleted: typeof wire.message_deleted === "boolean" ? wire.message_deleted : null,
    message_user_id: textOrNull(wire.message_user_id),
  };
}

/** A pin announced by the socket carries camel-case fields and no message details. */
export function pinFromEvent(pin: WireRecord): ChannelPin {
  return {
    id: idText(pin.id),
    message_id: idText(pin.messageId),
    pinned_by: textOrNull(pin.pinnedBy),
    pinned_at: timeOrNull(pin.pinnedAt),
    message_text: null,
    message_deleted: null,
    message_user_id: null,
  };
}

export function pinButtonTitle(count: number): string {
  if (count === 0) return "No pinned messages";
  return `${count} pinned ${count === 1 ? "message" : "messages"}`;
}

/** The open channel's pins. Nothing changes locally on pin or unpin: only events move the list. */
export class PinStore {
  readonly state: StoreApi<PinState> = createStore<PinState>(() => initial);
  private generation = 0;

  constructor(
    private readonly api: Pick<MessageOperationEndpoints, "fetchChannelPins">,
    private readonly log: Pick<Console, "error"> = console,
  ) {}

  get snapshot(): PinState {
    return this.state.getState();
  }

  async load(channelId: string, token: string): Promise<void> {
    const generation = ++this.generation;
    this.state.setState({ channelId, pins: [], loading: true, error: null });
    try {
      const pins = await this.api.fetchChannelPins({ token, channelId });
      if (generation !== this.generation) return;
      this.state.setState({ pins: pins.map(pinFromWire), loading: false });
    } catch (error) {
      if (generation !== this.generation) return;
      this.log.error("[usePins] Error fetching pins:", error);
      this.state.setState({
        pins: [],
        loading: false,
        error: error instanceof Error && error.message ? error.message : "Failed to fetch pins",
      });
    }
  }

  clear(): void {
    this.generation++;
    this.state.setState(initial);
  }

  messagePinned(channelId: string, pin: WireRecord): void {
    if (channelId !== this.snapshot.channelId) return;
    const entry = pinFromEvent(pin);
    // A repeated announcement replaces the listed pin instead of showing it twice.
    const rest = this.snapshot.pins.filter((existing) => existing.message_id !== entry.message_id);
    this.state.setState({ pins: [entry, ...rest] });
  }

  messageUnpinned(channelId: string, messageId: string): void {
    if (channelId !== this.snapshot.channelId) return;
    const pins = this.snapshot.pins.filter((pin) => pin.message_id !== messageId);
    if (pins.length !== this.snapshot.pins.length) this.state.setState({ pins });
  }

  isPinned(messageId: string): boolean {
    return this.snapshot.pins.some((pin) => pin.message_id === messageId);
  }
}
