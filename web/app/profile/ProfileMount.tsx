import { lazy, Suspense } from "react";
import { frameDialogs } from "../workspace/frameDialogs";
import { useFrameDialogs } from "../workspace/useFrameDialogs";
import { useWorkspace } from "../workspace/useWorkspace";
import { accountActions } from "./frameAccountActions";

const ProfileDialog = lazy(() => import("./ProfileDialog"));

const close = () => frameDialogs.setState({ profile: false });

/** The frame's Profile dialog, loaded on first use, with the frame's current user. */
export function ProfileMount() {
  const open = useFrameDialogs((state) => state.profile);
  const user = useWorkspace((state) => state.currentUser);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <ProfileDialog
        user={user}
        onClose={close}
        onUpdateProfile={accountActions.handleUpdateProfile}
        onChangePassword={accountActions.handleChangePassword}
      />
    </Suspense>
  );
}
