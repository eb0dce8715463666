import { Hash, X } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import type { Channel } from "../../api/chat/channels";
import { chatApi } from "../../api/chatApiClient";
import { sessionStore } from "../../api/session/sessionState";
import { Spinner } from "../../app/ui/Spinner";
import { PresenceDot } from "../PresenceDot";
import { AddMemberSection } from "./AddMemberSection";
import { ChannelDescriptionEditor, ChannelNameEditor, type ChannelEditDeps } from "./ChannelDetailsEditors";
import { directMessageName, fullName, memberCountText, panelInitials } from "./channelLists";
import { DeleteChannelSection } from "./DeleteChannelSection";
import { useChannelMemberList } from "./useChannelMemberList";

export interface ChannelInfoActions {
  updated(change: Partial<Channel>): void;
  deleted(channel: Channel): void;
}

function typeText(channel: Channel): string {
  if (channel.is_dm) return "Direct Message";
  return channel.is_public === false ? "Private" : "Public";
}

function Card({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rounded-lg border border-hair p-3">
      <p className="text-xs font-medium text-ink-subtle">{label}</p>
      <div className="mt-1 text-sm text-ink">{children}</div>
    </div>
  );
}

/** Beside the channel view: details, members, and for channels renaming, describing and deleting. */
export function ChannelInfoPanel({ channel, onClose, actions }: { channel: Channel; onClose(): void; actions: ChannelInfoActions }) {
  const token = useStore(sessionStore, (state) => state.token);
  const orgId = useStore(sessionStore, (state) => state.activeOrgId);
  const [state, list] = useChannelMemberList(channel.id, true);
  const [shown, setShown] = useState(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setShown(true));
    return () => cancelAnimationFrame(frame);
  }, []);

  const isDm = channel.is_dm === true;
  const members = state.channelId === channel.id ? state.members : [];
  const count = memberCountText(members.length);
  const editDeps: ChannelEditDeps = {
    token,
    update: (change) => chatApi.updateChannel({ token: token ?? "", channelId: channel.id, change }),
    applied: actions.updated,
  };

  return (
    <aside
      aria-label="Channel Information"
      style={{ width: shown ? "min(100%, 28rem)" : 0, transition: "width 0.28s ease-out" }}
      className="flex h-full shrink-0 flex-col overflow-hidden border-l border-hair bg-surface"
    >
      <div className="flex w-[min(100vw,28rem)] min-w-0 flex-1 flex-col overflow-y-auto">
        <div className="flex items-start justify-between gap-2 border-b border-hair px-5 py-4">
          <div>
            <h2 className="text-base font-semibold text-ink">Channel Information</h2>
            <p className="text-sm text-ink-muted">View and manage channel details</p>
          </div>
          <button type="button" aria-label="Close panel" title="Close panel" onClick={onClose} className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink">
            <X className="size-4" strokeWidth={1.75} />
          </button>
        </div>
        <div className="space-y-5 px-5 py-5">
          <div className="flex items-start gap-3">
            <span className="flex size-12 shrink-0 items-center justify-center rounded-xl bg-surface-sunken text-lg font-semibold text-ink">
              {isDm ? directMessageName(channel).charAt(0).toUpperCase() : <Hash className="size-5" strokeWidth={1.75} />}
            </span>
            <div className="min-w-0 flex-1 space-y-1">
              {isDm ? <p className="truncate text-lg font-semibold text-ink">{directMessageName(channel)}</p> : <ChannelNameEditor key={channel.id} channel={channel} deps={editDeps} />}
              <p className="text-xs text-ink-subtle">{isDm ? "Conversation" : "Channel"}</p>
              {!isDm && <ChannelDescriptionEditor key={channel.id} channel={channel} deps={editDeps} />}
              <div className="flex flex-wrap gap-1.5 pt-1">
                <span className="rounded-full bg-surface-sunken px-2 py-0.5 text-xs text-ink-muted">{typeText(channel)}</span>
                <span className="rounded-full bg-surface-sunken px-2 py-0.5 text-xs text-ink-muted">{count}</span>
              </div>
            </div>
          </div>
          <div className="grid grid-cols-2 gap-2">
            <Card label="Type">{typeText(channel)}</Card>
            <Card label="Members">{members.length}</Card>
            {!isDm && (
              <div className="col-span-2">
                <Card label="Description">{channel.description?.trim() || "No description set"}</Card>
              </div>
            )}
          </div>
          <section aria-label="Members" className="space-y-2">
            <h3 className="text-sm font-semibold text-ink">Members ({members.length})</h3>
            {!isDm && channel.is_public === false && (
              <AddMemberSection
                channelId={channel.id}
                orgId={orgId}
                token={token}
                channelMembers={members}
                onAdded={() => token && void list.load(token, channel.id)}
              />
            )}
            {state.error ? (
              <p role="alert" className="text-sm text-danger">{state.error}</p>
            ) : state.loading ? (
              <div className="flex justify-center py-4"><Spinner /></div>
            ) : members.length === 0 ? (
              <p className="text-sm text-ink-muted">No members found</p>
            ) : (
              <ul className="h-[280px] space-y-1 overflow-y-auto">
                {members.map((member) => (
                  <li key={member.id} className="flex items-center gap-2.5 rounded-md px-1 py-1.5">
                    <span className="relative flex size-8 shrink-0 items-center justify-center rounded-full bg-surface-sunken text-xs font-semibold text-ink">
                      {panelInitials(member)}
                      <PresenceDot presence={member.presence} variant="panel" className="absolute -bottom-0.5 -right-0.5 border-2 border-surface" />
                    </span>
                    <span className="min-w-0 flex-1">
                      <span className="block truncate text-sm text-ink">{fullName(member) || member.email}</span>
                      <span className="block truncate text-xs text-ink-muted">{member.email}</span>
                    </span>
                  </li>
                ))}
              </ul>
            )}
          </section>
          {!isDm && (
            <DeleteChannelSection
              channel={channel}
              token={token}
              remove={(live) => chatApi.deleteChannel({ token: live, channelId: channel.id })}
              onDeleted={() => actions.deleted(channel)}
            />
          )}
        </div>
      </div>
    </aside>
  );
}
