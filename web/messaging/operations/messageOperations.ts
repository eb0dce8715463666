import type { MessageOperationEndpoints, WireRecord } from "../../api/chat/messageOperations";
import type { RealtimeClient } from "../../api/realtime";
import type { ChannelStore } from "../channelStore";
import type { Reaction } from "../messageTypes";
import { normaliseReaction } from "../normalise";
import { ThreadStore, type ThreadSelection } from "../threads/threadStore";
import { BookmarkStore } from "./bookmarkStore";
import { HoverStore } from "./hoverStore";
import { PinStore } from "./pinStore";
import { toggleReactionOptimistically } from "./reactionFlow";
import { ReactionMarks } from "./reactionMarks";

export type OperationsApi = MessageOperationEndpoints;

export interface MessageOperationsDeps {
  api: OperationsApi;
  channelStore: ChannelStore;
  cdnBaseUrl: string;
  getToken(): string | null;
  getUserId(): string | null;
  now?(): number;
  randomId?(): string;
  log?: Pick<Console, "log" | "error" | "warn">;
}

type RealtimeSubscriptions = Pick<
  RealtimeClient,
  "onMessagePinned" | "onMessageUnpinned" | "onThreadAdded" | "onThreadEdited" | "onThreadDeleted" | "onReactionToggled" | "onAttachmentTranscodeUpdated"
>;

/**
 * Everything done to existing messages of the open channel: the stores the view reads
 * (hover, pins, bookmarks, thread panel) and the operations its buttons call.
 */
export class MessageOperations {
  readonly hover = new HoverStore();
  readonly reactionMarks = new ReactionMarks();
  readonly pins: PinStore;
  readonly bookmarks: BookmarkStore;
  readonly threads: ThreadStore;
  private readonly log: Pick<Console, "log" | "error" | "warn">;

  constructor(private readonly deps: MessageOperationsDeps) {
    this.log = deps.log ?? console;
    this.pins = new PinStore(deps.api, this.log);
    this.bookmarks = new BookmarkStore(deps.api, this.log);
    const threadDeps = {
      api: deps.api,
      cdnBaseUrl: deps.cdnBaseUrl,
      getToken: deps.getToken,
      getUserId: deps.getUserId,
      log: this.log,
      ...(deps.now ? { now: deps.now } : {}),
      ...(deps.randomId ? { randomId: deps.randomId } : {}),
    };
    this.threads = new ThreadStore(threadDeps);
  }

  get api(): OperationsApi {
    return this.deps.api;
  }

  get channelStore(): ChannelStore {
    return this.deps.channelStore;
  }

  /** A channel opened: its pins and bookmarks load; the thread panel and hover belong to the old one. */
  openChannel(channelId: string): void {
    this.hover.clear();
    this.threads.close();
    const token = this.deps.getToken();
    if (!token) {
      this.pins.clear();
      this.bookmarks.clear();
      return;
    }
    void this.pins.load(channelId, token);
    void this.bookmarks.load(channelId, token);
  }

  closeChannel(): void {
    this.hover.clear();
    this.threads.close();
    this.pins.clear();
    this.bookmarks.clear();
  }

  toggleMessageReaction(messageId: string, emoji: string, fromPicker = false): Promise<boolean> {
    const store = this.deps.channelStore;
    const channelId = store.snapshot.channelId;
    const userId = this.deps.getUserId();
    if (!channelId || !userId) return Promise.resolve(false);
    return toggleReactionOptimistically(
      { api: this.deps.api, log: this.log, marks: this.reactionMarks },
      {
        read: () => store.snapshot.messages.get(messageId)?.reactions,
        write: (reactions) => store.updateMessage(messageId, { reactions }),
      },
      {
        channelId,
        messageId,
        emoji,
        userId,
        fromPicker,
        failureLog: fromPicker ? "Failed to add reaction:" : "Failed to toggle reaction:",
      },
    );
  }

  toggleReplyReaction(replyId: string, emoji: string, fromPicker = false): Promise<boolean> {
    const selected = this.threads.snapshot.selected;
    const userId = this.deps.getUserId();
    if (!selected || !userId) return Promise.resolve(false);
    return toggleReactionOptimistically(
      { api: this.deps.api, log: this.log, marks: this.reactionMarks },
      { read: () => this.threads.replyReactions(replyId), write: (reactions) => this.threads.setReactions(replyId, reactions) },
      {
        channelId: selected.channelId,
        messageId: replyId,
        emoji,
        userId,
        fromPicker,
        failureLog: fromPicker ? "Failed to add reaction to thread:" : "Failed to toggle reaction on thread:",
      },
    );
  }

  /** Edits change nothing locally: the text follows the "message-edited" event. Throws on failure. */
  async editMessage(messageId: string, html: string): Promise<void> {
    const channelId = this.deps.channelStore.snapshot.channelId;
    if (!channelId) return;
    await this.deps.api.editMessage({ channelId, messageId, text: html });
  }

  async deleteMessage(messageId: string): Promise<void> {
    const channelId = this.deps.channelStore.snapshot.channelId;
    if (!channelId) return;
    await this.deps.api.deleteMessage({ channelId, messageId });
  }

  /** Pins wait for their event; a failure is not reported. */
  async togglePin(messageId: string): Promise<void> {
    const channelId = this.deps.channelStore.snapshot.channelId;
    if (!channelId || !this.deps.getUserId()) return;
    try {
      if (this.pins.isPinned(messageId)) await this.deps.api.unpinMessage({ channelId, messageId });
      else await this.deps.api.pinMessage({ channelId, messageId });
    } catch {
      // The list only ever follows events, so there is nothing to undo.
    }
  }

  toggleBookmark(messageId: string): Promise<void> {
    const token = this.deps.getToken();
    if (!token) return Promise.resolve();
    return this.bookmarks.toggle(messageId, token);
  }

  openThread(messageId: string, messageText: string): void {
    const channelId = this.deps.channelStore.snapshot.channelId;
    if (!channelId) return;
    const selection: ThreadSelection = { channelId, messageId, messageText };
    this.threads.open(selection);
  }

  /** Subscribes the stores to the socket's events; returns the unsubscribe. */
  connect(realtime: RealtimeSubscriptions): () => void {
    const subscriptions = [
      realtime.onMessagePinned((channelId, pin) => this.pins.messagePinned(channelId, pin)),
      realtime.onMessageUnpinned((channelId, messageId) => this.pins.messageUnpinned(channelId, messageId)),
      realtime.onThreadAdded((channelId, thread) => this.threads.threadAdded(channelId, thread)),
      realtime.onThreadEdited((channelId, thread) => this.threads.threadEdited(channelId, thread)),
      realtime.onThreadDeleted((channelId, threadId, parentMessageId) => {
        this.threads.threadDeleted(channelId, threadId);
        if (parentMessageId) this.replyRemoved(channelId, parentMessageId);
      }),
      realtime.onAttachmentTranscodeUpdated((channelId, attachment, _messageIds, threadReplyIds, parentMessageIds) =>
        this.threads.attachmentTranscodeUpdated(channelId, attachment, threadReplyIds, parentMessageIds),
      ),
      realtime.onReactionToggled((channelId, messageId, reactions) =>
        this.threads.reactionToggled(channelId, messageId, reactionsOf(reactions)),
      ),
    ];
    return () => subscriptions.forEach((unsubscribe) => unsubscribe());
  }

  private replyRemoved(channelId: string, parentId: string): void {
    const store = this.deps.channelStore;
    if (store.snapshot.channelId !== channelId) return;
    const parent = store.snapshot.messages.get(parentId);
    if (parent) store.updateMessage(parentId, { threadCount: Math.max(0, parent.threadCount - 1) });
  }
}

function reactionsOf(entries: readonly unknown[]): Reaction[] {
  return entries.flatMap((entry) => {
    const reaction = normaliseReaction(entry as WireRecord, null);
    return reaction ? [reaction] : [];
  });
}
