import { createStore } from "zustand/vanilla";
import { registerSessionHook } from "../../api/session/sessionHooks";
import type { InvitationPrompt } from "../invitations/invitationPrompt";

export type OrgSettingsTab = "overview" | "members";

export interface FrameDialogs {
  channelCreation: boolean;
  orgCreation: boolean;
  orgSettings: OrgSettingsTab | null;
  profile: boolean;
  /** The one prompt an invitation link opened in the workspace leads to. */
  invitationPrompt: InvitationPrompt | null;
}

const closed: FrameDialogs = {
  channelCreation: false,
  orgCreation: false,
  orgSettings: null,
  profile: false,
  invitationPrompt: null,
};

export const frameDialogs = createStore<FrameDialogs>(() => ({ ...closed }));

export function openFrameDialog(change: Partial<FrameDialogs>): void {
  frameDialogs.setState(change);
}

export function closeFrameDialogs(): void {
  frameDialogs.setState({ ...closed });
}

registerSessionHook("closeFrameDialogs", closeFrameDialogs);
registerSessionHook("closeInvitationDialogs", () => frameDialogs.setState({ invitationPrompt: null }));
