import { vi } from "vitest";
import type { ChannelBootstrap, OlderMessagesPage, WireMessage } from "../api/chat/messages";
import { ChannelStore } from "./channelStore";

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function bootstrapAnswer(messages: WireMessage[], extra: Partial<ChannelBootstrap> = {}): ChannelBootstrap {
  return { messages, hasMore: false, latestSeq: null, oldestSeq: null, ...extra };
}

/** A store over a fake chat API whose answers each test decides. */
export function createTestStore(options: { now?: () => number } = {}) {
  const api = {
    fetchChannelBootstrap: vi.fn(async (_args: { token: string; channelId: string }) => bootstrapAnswer([])),
    fetchOlderChannelMessages: vi.fn(
      async (_args: { token: string; channelId: string; beforeSeq?: number | null; limit?: number }): Promise<OlderMessagesPage> => ({
        messages: [],
        hasMore: false,
        oldestSeq: null,
      }),
    ),
    fetchChannelMessagesAfterSeq: vi.fn(
      async (_args: { token: string; channelId: string; afterSeq: number; limit?: number }) => ({ messages: [] as WireMessage[] }),
    ),
  };
  const log = { warn: vi.fn(), error: vi.fn() };
  const onSessionInvalid = vi.fn<() => void>();
  const store = new ChannelStore({ api, cdnBaseUrl: "https://cdn.test", onSessionInvalid, log, now: options.now });
  const order = () => [...store.snapshot.messageOrder];
  return { api, log, store, order, onSessionInvalid };
}
