import { createStore, type StoreApi } from "zustand/vanilla";
import type { MessageOperationEndpoints, WireRecord } from "../../api/chat/messageOperations";
import { failureMessage } from "../../api/request";
import type { Attachment, Reaction } from "../messageTypes";
import { applyTranscodeUpdate } from "../realtimeEffects";
import { keepReactionOrder } from "../reconcile";
import { withCurrentUser } from "../normalise";
import {
  applyReplyAdded,
  applyReplyEdited,
  confirmReply,
  needsFetch,
  normaliseReply,
  TEMP_THREAD_PREFIX,
  threadKey,
  type ThreadReply,
} from "./replyRules";

export interface ThreadSelection {
  channelId: string;
  messageId: string;
  messageText: string;
}

export interface ThreadPanelState {
  selected: ThreadSelection | null;
  replies: ThreadReply[];
  loading: boolean;
}

export interface ThreadStoreDeps {
  api: Pick<MessageOperationEndpoints, "fetchThreads" | "addThreadReply">;
  cdnBaseUrl: string;
  getToken(): string | null;
  getUserId(): string | null;
  now?(): number;
  randomId?(): string;
  log?: Pick<Console, "log" | "error">;
  /** Defaults to the window's alert. */
  alert?(text: string): void;
}

interface CacheEntry {
  replies: ThreadReply[];
  fetchedAt: number;
}

/** The selected thread, its replies and a per-thread cache that lives for the session. */
export class ThreadStore {
  readonly state: StoreApi<ThreadPanelState> = createStore<ThreadPanelState>(() => ({ selected: null, replies: [], loading: false }));
  private readonly cache = new Map<string, CacheEntry>();
  private readonly now: () => number;
  private readonly randomId: () => string;
  private readonly log: Pick<Console, "log" | "error">;
  private request = 0;

  constructor(private readonly deps: ThreadStoreDeps) {
    this.now = deps.now ?? Date.now;
    this.randomId = deps.randomId ?? (() => crypto.randomUUID());
    this.log = deps.log ?? console;
  }

  get snapshot(): ThreadPanelState {
    return this.state.getState();
  }

  private get openKey(): string | null {
    const selected = this.snapshot.selected;
    return selected ? threadKey(selected.channelId, selected.messageId) : null;
  }

  cachedEntry(channelId: string, parentId: string): CacheEntry | undefined {
    return this.cache.get(threadKey(channelId, parentId));
  }

  /** Every change to the open list, whatever its source, refreshes its cache entry. */
  private setReplies(update: (replies: ThreadReply[]) => ThreadReply[]): void {
    const key = this.openKey;
    if (!key) return;
    const replies = update(this.snapshot.replies);
    if (replies === this.snapshot.replies) return;
    this.cache.set(key, { replies, fetchedAt: this.now() });
    this.state.setState({ replies });
  }

  open(selection: ThreadSelection): void {
    const key = threadKey(selection.channelId, selection.messageId);
    const entry = this.cache.get(key);
    this.state.setState({ selected: selection, replies: entry?.replies ?? [], loading: !entry });
    if (needsFetch(entry, this.now())) void this.fetch(selection);
  }

  close(): void {
    this.request++;
    this.state.setState({ selected: null, replies: [], loading: false });
  }

  private async fetch(selection: ThreadSelection): Promise<void> {
    const token = this.deps.getToken();
    if (!token) return;
    const request = ++this.request;
    this.log.log("[useThreads] Fetching threads for message:", selection.messageId.slice(0, 8));
    try {
      const wires = await this.deps.api.fetchThreads({ token, channelId: selection.channelId, parentMessageId: selection.messageId });
      if (request !== this.request || this.snapshot.selected !== selection) return;
      const userId = this.deps.getUserId();
      const replies = wires.map((wire) => normaliseReply(wire, userId, this.deps.cdnBaseUrl));
      this.log.log("[useThreads] Loaded " + replies.length + " threads");
      this.state.setState({ loading: false });
      this.setReplies(() => replies);
    } catch (error) {
      if (request !== this.request) return;
      this.log.error("[useThreads] Error fetching threads:", error);
      this.state.setState({ loading: false });
    }
  }

  /** Appends the optimistic reply (with its uploaded files) and sends it; resolves when the send settled. */
  async sendReply(rawText: string, attachments: readonly Attachment[] = []): Promise<void> {
    const selected = this.snapshot.selected;
    const userId = this.deps.getUserId();
    const text = rawText.trim();
    if (!selected || !userId || (text === "" && attachments.length === 0)) return;
    let id: string;
    try {
      id = TEMP_THREAD_PREFIX + this.randomId();
    } catch (error) {
      // Nothing was shown or sent yet, so the member hears of it directly.
      this.log.error("Failed to prepare thread reply:", error);
      const alert = this.deps.alert ?? ((message: string) => window.alert(message));
      alert("Failed to send reply: " + (error instanceof Error ? error.message : String(error)));
      return;
    }
    const reply: ThreadReply = {
      id,
      parentMessageId: selected.messageId,
      text,
      userId,
      timestamp: this.now(),
      edited: false,
      deleted: false,
      attachments: [...attachments],
      reactions: [],
      author: null,
      _optimistic: true,
      _attachmentIds: attachments.map((attachment) => attachment.id),
    };
    this.setReplies((replies) => [...replies, reply]);
    await this.send(selected, reply);
  }

  async retry(replyId: string): Promise<void> {
    const selected = this.snapshot.selected;
    const reply = this.snapshot.replies.find((entry) => entry.id === replyId);
    if (!selected || !reply || !reply._failed) return;
    this.setReplies((replies) =>
      replies.map((entry) => {
        if (entry.id !== replyId) return entry;
        const { _error: _e, ...rest } = entry;
        return { ...rest, _optimistic: true, _failed: false };
      }),
    );
    await this.send(selected, reply);
  }

  private async send(selected: ThreadSelection, reply: ThreadReply): Promise<void> {
    try {
      const answer = await this.deps.api.addThreadReply({
        channelId: selected.channelId,
        parentMessageId: selected.messageId,
        text: reply.text,
        attachmentIds: reply._attachmentIds ?? [],
      });
      if (this.snapshot.selected !== selected) return;
      const timestamp = typeof answer.timestamp === "number" ? answer.timestamp : Number(answer.timestamp ?? reply.timestamp);
      this.setReplies((replies) => confirmReply(replies, reply.id, { id: String(answer.id), timestamp }));
    } catch (error) {
      this.log.error("Failed to send thread reply:", error);
      if (this.snapshot.selected !== selected) return;
      const message = failureMessage(error, "Failed to send thread reply");
      this.setReplies((replies) =>
        replies.map((entry) => (entry.id === reply.id ? { ...entry, _optimistic: false, _failed: true, _error: message } : entry)),
      );
    }
  }

  private isOpen(channelId: string, parentId?: string): boolean {
    const selected = this.snapshot.selected;
    return !!selected && selected.channelId === channelId && (parentId === undefined || selected.messageId === parentId);
  }

  threadAdded(channelId: string, wire: WireRecord): void {
    const reply = normaliseReply(wire, this.deps.getUserId(), this.deps.cdnBaseUrl);
    if (!this.isOpen(channelId, reply.parentMessageId)) return;
    this.log.log("[useThreads] Received new thread via WebSocket");
    this.setReplies((replies) => applyReplyAdded(replies, reply));
  }

  threadEdited(channelId: string, wire: WireRecord): void {
    const reply = normaliseReply(wire, this.deps.getUserId(), this.deps.cdnBaseUrl);
    if (!this.isOpen(channelId, reply.parentMessageId)) return;
    this.log.log("[useThreads] Received thread edit via WebSocket");
    this.setReplies((replies) => applyReplyEdited(replies, reply));
  }

  threadDeleted(channelId: string, threadId: string): void {
    if (!this.isOpen(channelId) || !this.snapshot.replies.some((reply) => reply.id === threadId)) return;
    this.log.log("[useThreads] Received thread deletion via WebSocket");
    this.setReplies((replies) => replies.filter((reply) => reply.id !== threadId));
  }

  /** A finished transcode of a reply's file: every reply (or only the listed ones) takes the new fields. */
  attachmentTranscodeUpdated(channelId: string, attachment: WireRecord, threadReplyIds: readonly string[], parentMessageIds: readonly string[]): void {
    const selected = this.snapshot.selected;
    if (!this.isOpen(channelId) || !selected) return;
    if (parentMessageIds.length > 0 && !parentMessageIds.includes(selected.messageId)) return;
    const attachmentId = String(attachment.id ?? "");
    if (!attachmentId) return;
    this.setReplies((replies) => {
      let changed = false;
      const next = replies.map((reply) => {
        if (threadReplyIds.length > 0 && !threadReplyIds.includes(reply.id)) return reply;
        if (!reply.attachments.some((entry) => entry.id === attachmentId)) return reply;
        changed = true;
        return { ...reply, attachments: reply.attachments.map((entry) => (entry.id === attachmentId ? applyTranscodeUpdate(entry, attachment) : entry)) };
      });
      return changed ? next : replies;
    });
  }

  reactionToggled(channelId: string, replyId: string, reactions: readonly Reaction[]): void {
    if (!this.isOpen(channelId)) return;
    const current = this.snapshot.replies.find((reply) => reply.id === replyId);
    if (!current) return;
    this.log.log("[useReactions] Received reaction toggle via WebSocket");
    this.setReactions(replyId, keepReactionOrder(current.reactions, withCurrentUser(reactions, this.deps.getUserId())));
  }

  replyReactions(replyId: string): Reaction[] | undefined {
    return this.snapshot.replies.find((reply) => reply.id === replyId)?.reactions;
  }

  setReactions(replyId: string, reactions: Reaction[]): void {
    this.setReplies((replies) => replies.map((reply) => (reply.id === replyId ? { ...reply, reactions } : reply)));
  }
}
