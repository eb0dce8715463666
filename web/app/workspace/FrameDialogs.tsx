import { OrgSettingsMount } from "../org/OrgSettingsMount";
import { Dialog } from "../ui/Dialog";
import { frameDialogs } from "./frameDialogs";
import { useFrameDialogs } from "./useFrameDialogs";

// Each dialog's content arrives with its own screen; until then the frame
// opens and closes them under their titles so the entry points work.
export function FrameDialogs() {
  const { orgCreation, profile } = useFrameDialogs((state) => state);
  return (
    <>
      <Dialog open={orgCreation} onOpenChange={(open) => frameDialogs.setState({ orgCreation: open })} title="Create Organization" />
      <OrgSettingsMount />
      <Dialog open={profile} onOpenChange={(open) => frameDialogs.setState({ profile: open })} title="Profile" />
    </>
  );
}
