import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { signOut } from "../../api/session/sessionOperations";
import { Tooltip } from "../ui/Tooltip";
import { openFrameDialog } from "./frameDialogs";
import { initialsOf } from "./orgTiles";
import { displayName } from "./frameState";
import { useWorkspace } from "./useWorkspace";

const itemClass = "flex h-9 cursor-pointer items-center rounded-md px-2.5 text-sm text-ink outline-none data-[highlighted]:bg-accent-soft";

export function ProfileMenu() {
  const user = useWorkspace((state) => state.currentUser);
  const name = user ? displayName(user) : "";
  return (
    <DropdownMenu.Root>
      <Tooltip content={name || "Profile"}>
        <DropdownMenu.Trigger asChild>
          <button
            type="button"
            aria-label="Open profile menu"
            className="relative flex size-10 items-center justify-center rounded-full bg-[#3f3f46] text-sm font-semibold text-white"
          >
            {initialsOf(name) || "?"}
            <span className="absolute bottom-0 right-0 size-3 rounded-full border-2 border-surface bg-success" aria-hidden="true" />
          </button>
        </DropdownMenu.Trigger>
      </Tooltip>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          side="right"
          align="end"
          sideOffset={8}
          className="z-50 w-[220px] rounded-lg border border-hair bg-surface p-1 shadow-popover"
        >
          <DropdownMenu.Item className={itemClass} onSelect={() => openFrameDialog({ profile: true })}>
            Profile
          </DropdownMenu.Item>
          <DropdownMenu.Item className={itemClass} onSelect={() => void signOut()}>
            Logout
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
