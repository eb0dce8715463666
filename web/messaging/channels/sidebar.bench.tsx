// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { bench, describe } from "vitest";
import type { Channel } from "../../api/chat/channels";
import type { WorkspaceMember } from "../../api/workspaceApi";
import { useWorkspace } from "../../app/workspace/useWorkspace";
import { workspaceActions } from "../../app/workspace/workspaceStore";
import { deriveChannelLists } from "./channelLists";
import { ChannelSection } from "./ChannelSection";
import { DirectMessageSection } from "./DirectMessageSection";

Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true });

const MEMBERS = 1000;
const CHANNELS = 300;
const DMS = 200;

const members: WorkspaceMember[] = Array.from({ length: MEMBERS }, (_v, i) => ({
  id: `u${i}`,
  first_name: `First${i}`,
  last_name: `Last${i}`,
  email: `member${i}@bench.test`,
  presence: "unknown",
}));
const channels: Channel[] = [
  ...Array.from({ length: CHANNELS }, (_v, i) => ({
    id: `c${i}`,
    name: `channel-${i}`,
    is_public: i % 5 !== 0,
    is_dm: false,
    unread_count: i % 7 === 0 ? 3 : 0,
    created_at: new Date(1_700_000_000_000 + i * 1000).toISOString(),
  })),
  ...Array.from({ length: DMS }, (_v, i) => ({
    id: `d${i}`,
    name: `DM-${i}`,
    is_public: false,
    is_dm: true,
    dm_other_user_name: `First${i + 1} Last${i + 1}`,
    dm_other_user_email: `member${i + 1}@bench.test`,
    unread_count: i % 9 === 0 ? 1 : 0,
    created_at: new Date(1_800_000_000_000 + i * 1000).toISOString(),
  })),
];

function SidebarSections() {
  const list = useWorkspace((state) => state.channels);
  const people = useWorkspace((state) => state.members);
  const lists = deriveChannelLists(list, "c1");
  return (
    <nav>
      <ChannelSection channels={lists.regular} activeId="c1" onSelect={() => {}} onCreate={() => {}} />
      <DirectMessageSection directMessages={lists.directMessages} members={people} currentUserId="u0" activeId="c1" onSelect={() => {}} onStart={() => {}} />
    </nav>
  );
}

function mount(): { root: Root; host: HTMLElement } {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(<SidebarSections />));
  return { root, host };
}

workspaceActions.reset();
workspaceActions.channelsLoaded(channels);
workspaceActions.membersLoaded(members);

describe(`sidebar: ${MEMBERS} members, ${CHANNELS} channels, ${DMS} direct messages`, () => {
  bench("draw it", () => {
    const { root, host } = mount();
    act(() => root.unmount());
    host.remove();
  });

  let shown: ReturnType<typeof mount> | null = null;
  let round = 0;
  bench(
    "apply a 100-entry presence batch",
    () => {
      round += 1;
      const presence = round % 2 === 0 ? "online" : "away";
      const batch = Array.from({ length: 100 }, (_v, i) => ({ userId: `u${(i * 7 + round) % MEMBERS}`, presence }));
      act(() => workspaceActions.applyPresence(batch));
    },
    {
      setup: () => {
        shown = mount();
      },
      teardown: () => {
        if (shown) act(() => shown?.root.unmount());
        shown?.host.remove();
        shown = null;
      },
    },
  );
});
