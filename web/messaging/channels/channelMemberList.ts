import { createStore } from "zustand/vanilla";
import type { ChannelEndpoints, ChannelMemberRecord } from "../../api/chat/channels";
import { failureMessage } from "../../api/request";
import { applyPresenceEntries, normalisePresence, type PresenceValue } from "../presence";

export interface ChannelMember extends ChannelMemberRecord {
  presence: PresenceValue;
}

export interface ChannelMemberListState {
  channelId: string | null;
  members: ChannelMember[];
  loading: boolean;
  error: string | null;
}

export interface ChannelMemberListDeps {
  api: Pick<ChannelEndpoints, "listChannelMembers">;
  /** The frame's presence query (it drops failures and handles a refused token). */
  queryPresence?(token: string, userIds: string[]): Promise<ReadonlyArray<{ userId: string; presence: string }>>;
}

const empty: ChannelMemberListState = { channelId: null, members: [], loading: false, error: null };

/**
 * The members of one channel while a view shows them. Each load is numbered: an
 * answer for an earlier channel, or one overtaken by a newer load, is dropped.
 */
export function createChannelMemberList(deps: ChannelMemberListDeps) {
  const store = createStore<ChannelMemberListState>(() => empty);
  let request = 0;

  const applyPresence = (entries: readonly unknown[]) => {
    store.setState((state) => {
      if (state.members.length === 0) return state;
      const known = applyPresenceEntries({}, entries);
      let changed = false;
      const members = state.members.map((member) => {
        const next = known[member.id];
        if (next === undefined || next === member.presence) return member;
        changed = true;
        return { ...member, presence: normalisePresence(next) };
      });
      return changed ? { members } : state;
    });
  };

  return {
    store,
    async load(token: string, channelId: string): Promise<void> {
      const mine = ++request;
      store.setState({ channelId, members: [], loading: true, error: null });
      try {
        const records = await deps.api.listChannelMembers({ token, channelId });
        if (mine !== request) return;
        const members = records.map((record) => ({ ...record, presence: "unknown" as const }));
        store.setState({ members, loading: false });
        if (members.length > 0 && deps.queryPresence) {
          const entries = await deps.queryPresence(token, members.map((member) => member.id));
          if (mine === request) applyPresence(entries);
        }
      } catch (error) {
        if (mine === request) store.setState({ loading: false, error: failureMessage(error, "Failed to load members") });
      }
    },
    applyPresence,
    clear(): void {
      request += 1;
      store.setState(empty);
    },
  };
}

export type ChannelMemberList = ReturnType<typeof createChannelMemberList>;
