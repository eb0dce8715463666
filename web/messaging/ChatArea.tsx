import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { chatApi } from "../api/chatApiClient";
import { getStoredToken } from "../api/session/storage";
import { conversationLabel, type ChatChannel, type ChatMember } from "./authors";
import type { ChannelStore } from "./channelStore";
import { channelStore } from "./channelStoreInstance";
import { MessageList } from "./MessageList";
import type { Message } from "./messageTypes";
import { MessageOperationsContext } from "./operations/MessageOperationsContext";
import type { MessageOperations } from "./operations/messageOperations";
import { messageOperations } from "./operations/operationsInstance";
import type { ComposerSend } from "./composer/ChannelComposer";
import { ComposerSlot } from "./composer/ComposerSlot";
import { ProfilePanel } from "./ProfilePanel";
import { ProfilePanelStore, type ProfileLoader } from "./profilePanelStore";
import { retryMessage, sendMessage, type SendDependencies } from "./sendFlow";
import { ThreadPanel } from "./threads/ThreadPanel";
import { channelIntro } from "./channelIntro";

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
  operations?: MessageOperations;
  /** A new value starts the composer afresh from the conversation's held text (a chosen prompt). */
  composerKey?: string | number;
}

const defaultSendDependencies: SendDependencies = {
  api: chatApi,
  getToken: getStoredToken,
  alert: (text) => window.alert(text),
  randomId: () => crypto.randomUUID(),
  now: () => Date.now(),
};

const NO_MEMBERS: readonly ChatMember[] = [];

function createPoll(channelId: string, question: string, options: string[]): Promise<void> {
  const token = getStoredToken();
  if (!token) return Promise.reject(new Error("No auth token found"));
  return chatApi.createPoll({ token, channelId, question, options });
}
const NO_MESSAGES: readonly Message[] = [];

export function ChatArea({
  channel,
  currentUserId,
  members = NO_MEMBERS,
  onChannelUnavailable,
  store = channelStore,
  sendDependencies = defaultSendDependencies,
  loadProfile,
  operations = messageOperations,
  composerKey,
}: ChatAreaProps) {
  const state = useStore(store.state);
  const showing = state.channelId === channel.id;
  // A channel opened before is drawn from its cache in the very render that selects it,
  // before the store has switched to it: no skeleton frame in between.
  const cached = showing ? null : state.channelCache.get(channel.id);
  const shown = showing ? state : cached && cached.messageOrder.length > 0 ? cached : null;
  const loading = !shown || (showing && state.loading);
  const [profiles] = useState(() => new ProfilePanelStore(loadProfile));
  const profileUserId = useStore(profiles.state, (profile) => profile.userId);

  const messages = useMemo(
    () => (shown ? shown.messageOrder.map((id) => shown.messages.get(id)).filter((message): message is Message => !!message) : NO_MESSAGES),
    [shown?.messageOrder, shown?.messages],
  );
  const memberMap = useMemo(() => new Map(members.map((member) => [member.id, member])), [members]);
  const operationsScope = useMemo(() => ({ operations, currentUserId, members: memberMap }), [operations, currentUserId, memberMap]);
  // Pins, bookmarks, the hovered message and the thread panel belong to the open channel.
  useEffect(() => {
    operations.openChannel(channel.id);
    return () => operations.closeChannel();
  }, [operations, channel.id]);

  const reportedUnavailable = useRef<string | null>(null);
  useEffect(() => {
    const gone = showing && !state.loading && (state.errorStatus === 404 || state.errorStatus === 410);
    if (!gone || reportedUnavailable.current === channel.id) return;
    reportedUnavailable.current = channel.id;
    onChannelUnavailable?.(channel.id);
  }, [showing, state.loading, state.errorStatus, channel.id, onChannelUnavailable]);

  useEffect(() => () => profiles.close(), [channel.id, profiles]);
  const openProfile = useCallback((userId: string) => profiles.open(userId), [profiles]);

  const handleSend = useCallback<ComposerSend>(
    (html, attachmentIds, { onAccepted, onUnsent }) =>
      void sendMessage(store, sendDependencies, { text: html, attachmentIds, onUnsent }, onAccepted).done,
    [store, sendDependencies],
  );
  const handleRetry = useCallback((id: string) => void retryMessage(store, sendDependencies, id), [store, sendDependencies]);
  const intro = channelIntro(channel);

  return (
    <div className="flex h-full min-h-0 w-full">
      <section aria-label={conversationLabel(channel)} className="flex min-w-0 flex-1 flex-col bg-surface">
        <MessageOperationsContext.Provider value={operationsScope}>
          <MessageList
            store={store}
            channelId={channel.id}
            messages={messages}
            loading={loading}
            loadingOlder={showing && state.loadingOlder}
            error={showing ? state.error : null}
            intro={
              <div className="px-5 pb-2 pt-6">
                <h2 className="text-xl font-semibold text-ink">{intro.heading}</h2>
                <p className="mt-1 text-sm text-ink-muted">{intro.text}</p>
              </div>
            }
            members={memberMap}
            currentUserId={currentUserId}
            getToken={sendDependencies.getToken}
            onRetry={handleRetry}
            onOpenProfile={openProfile}
          />
        </MessageOperationsContext.Provider>
        <ComposerSlot key={composerKey} channel={channel} members={members} loading={loading} send={handleSend} createPoll={createPoll} getToken={sendDependencies.getToken} />
      </section>
      <ThreadPanel operations={operations} members={memberMap} currentUserId={currentUserId} />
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
