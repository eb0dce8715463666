import { OrgSettingsMount } from "../org/OrgSettingsMount";
import { ProfileMount } from "../profile/ProfileMount";
import { Dialog } from "../ui/Dialog";
import { CreateChannelMount } from "./CreateChannelMount";
import { frameDialogs } from "./frameDialogs";
import { useFrameDialogs } from "./useFrameDialogs";

// Each dialog's content arrives with its own screen; until then the frame
// opens and closes them under their titles so the entry points work.
export function FrameDialogs() {
  const orgCreation = useFrameDialogs((state) => state.orgCreation);
  return (
    <>
      <Dialog open={orgCreation} onOpenChange={(open) => frameDialogs.setState({ orgCreation: open })} title="Create Organization" />
      <OrgSettingsMount />
      <ProfileMount />
      <CreateChannelMount />
    </>
  );
}
