import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { chatApi } from "../api/chatApiClient";
import { getStoredToken } from "../api/session/storage";
import { Spinner } from "../app/ui/Spinner";
import { conversationLabel, type ChatChannel, type ChatMember } from "./authors";
import type { ChannelStore } from "./channelStore";
import { channelStore } from "./channelStoreInstance";
import { MessageList } from "./MessageList";
import type { Message } from "./messageTypes";
import { PlainComposer } from "./PlainComposer";
import { ProfilePanel } from "./ProfilePanel";
import { ProfilePanelStore, type ProfileLoader } from "./profilePanelStore";
import { retryMessage, sendMessage, type SendDependencies } from "./sendFlow";
import { useChannelScroll } from "./useChannelScroll";

export interface ChatAreaProps {
  channel: ChatChannel;
  currentUserId: string | null;
  /** The workspace's members, for author names. */
  members?: readonly ChatMember[];
  /** Called once when the open channel answers 404 or 410: it is gone or no longer ours. */
  onChannelUnavailable?(channelId: string): void;
  store?: ChannelStore;
  sendDependencies?: SendDependencies;
  loadProfile?: ProfileLoader;
}

const defaultSendDependencies: SendDependencies = {
  api: chatApi,
  getToken: getStoredToken,
  alert: (text) => window.alert(text),
  randomId: () => crypto.randomUUID(),
  now: () => Date.now(),
};

const NO_MEMBERS: readonly ChatMember[] = [];
const DAY_MS = 86_400_000;

// Day labels only change at midnight; a stable "now" keeps the list's regrouping incremental.
function startOfUtcDay(now: number): number {
  return Math.floor(now / DAY_MS) * DAY_MS;
}

export function ChatArea({
  channel,
  currentUserId,
  members = NO_MEMBERS,
  onChannelUnavailable,
  store = channelStore,
  sendDependencies = defaultSendDependencies,
  loadProfile,
}: ChatAreaProps) {
  const state = useStore(store.state);
  const showing = state.channelId === channel.id;
  const loading = !showing || state.loading;
  const scrollerRef = useRef<HTMLDivElement>(null);
  const sentinelRef = useRef<HTMLDivElement>(null);
  const [profiles] = useState(() => new ProfilePanelStore(loadProfile));
  const profileUserId = useStore(profiles.state, (profile) => profile.userId);

  const messages = useMemo(
    () => (showing ? state.messageOrder.map((id) => state.messages.get(id)).filter((message): message is Message => !!message) : []),
    [showing, state.messageOrder, state.messages],
  );
  const memberMap = useMemo(() => new Map(members.map((member) => [member.id, member])), [members]);

  const boundaries = useChannelScroll({
    store,
    channelId: channel.id,
    scrollerRef,
    sentinelRef,
    newestId: messages[messages.length - 1]?.id,
    messageCount: messages.length,
    loading,
    loadingOlder: showing && state.loadingOlder,
    getToken: sendDependencies.getToken,
  });

  const reportedUnavailable = useRef<string | null>(null);
  useEffect(() => {
    const gone = showing && !state.loading && (state.errorStatus === 404 || state.errorStatus === 410);
    if (!gone || reportedUnavailable.current === channel.id) return;
    reportedUnavailable.current = channel.id;
    onChannelUnavailable?.(channel.id);
  }, [showing, state.loading, state.errorStatus, channel.id, onChannelUnavailable]);

  useEffect(() => () => profiles.close(), [channel.id, profiles]);
  const openProfile = useCallback((userId: string) => profiles.open(userId), [profiles]);

  const handleSend = useCallback(
    (html: string, clear: () => void) => void sendMessage(store, sendDependencies, { text: html }, clear).done,
    [store, sendDependencies],
  );
  const handleRetry = useCallback((id: string) => void retryMessage(store, sendDependencies, id), [store, sendDependencies]);
  const description = channel.description?.trim();

  return (
    <div className="flex h-full min-h-0 w-full">
      <section aria-label={conversationLabel(channel)} className="flex min-w-0 flex-1 flex-col bg-surface">
        <div ref={scrollerRef} className="min-h-0 flex-1 overflow-y-auto" data-testid="message-scroller">
          {showing && state.loadingOlder && (
            <div role="status" className="flex items-center justify-center gap-2 py-2 text-xs text-ink-muted">
              <Spinner /> Loading older messages...
            </div>
          )}
          <div ref={sentinelRef} aria-hidden="true" className="h-px" />
          <div className="px-5 pb-2 pt-6">
            <h2 className="text-xl font-semibold text-ink">#{channel.name}</h2>
            <p className="mt-1 text-sm text-ink-muted">
              This is the very beginning of the #{channel.name} channel.{description ? ` ${description}` : ""}
            </p>
          </div>
          {loading ? (
            <MessageSkeleton />
          ) : state.error ? (
            <p role="alert" className="mx-5 my-3 rounded-md bg-danger-soft px-3 py-2 text-sm text-danger">
              Error: {state.error}
            </p>
          ) : (
            <MessageList
              messages={messages}
              members={memberMap}
              currentUserId={currentUserId}
              boundaries={boundaries}
              now={startOfUtcDay(Date.now())}
              onRetry={handleRetry}
              onOpenProfile={openProfile}
            />
          )}
        </div>
        <PlainComposer conversationLabel={conversationLabel(channel)} disabled={loading} onSend={handleSend} />
      </section>
      {profileUserId && (
        <SidePanel>
          <ProfilePanel store={profiles} currentUserId={currentUserId} />
        </SidePanel>
      )}
    </div>
  );
}

function SidePanel({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setOpen(true));
    return () => cancelAnimationFrame(frame);
  }, []);
  return (
    <div
      className="h-full shrink-0 overflow-hidden motion-reduce:transition-none"
      style={{ width: open ? "min(100%, 27rem)" : 0, transition: "width 0.28s ease" }}
    >
      <div className="h-full" style={{ width: "min(100vw, 27rem)" }}>
        {children}
      </div>
    </div>
  );
}

function MessageSkeleton() {
  return (
    <div aria-busy="true" aria-label="Loading messages" className="animate-pulse space-y-5 px-5 py-4 motion-reduce:animate-none">
      {[0.7, 0.45, 0.85, 0.6].map((width, index) => (
        <div key={index} className="flex gap-3">
          <div className="size-10 shrink-0 rounded-md bg-surface-sunken" />
          <div className="flex-1 space-y-2">
            <div className="h-3 w-32 rounded bg-surface-sunken" />
            <div className="h-3 rounded bg-surface-sunken" style={{ width: `${width * 100}%` }} />
          </div>
        </div>
      ))}
    </div>
  );
}
