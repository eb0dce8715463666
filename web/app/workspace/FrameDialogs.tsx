import { InvitationPromptDialog } from "../invitations/InvitationPromptDialog";
import { OrgSettingsMount } from "../org/OrgSettingsMount";
import { ProfileMount } from "../profile/ProfileMount";
import { OrgCreationMount } from "../signup/OrgCreationMount";
import { CreateChannelMount } from "./CreateChannelMount";

export function FrameDialogs() {
  return (
    <>
      <OrgCreationMount />
      <OrgSettingsMount />
      <ProfileMount />
      <CreateChannelMount />
      <InvitationPromptDialog />
    </>
  );
}
