import { colourHash } from "../app/ui/colourHash";

export interface AvatarColours {
  background: string;
  color: string;
}

const SELF: AvatarColours = { background: "#3f3f46", color: "#fff" };
const BOT: AvatarColours = { background: "#040404", color: "#f6641f" };
const APP: AvatarColours = { background: "#1f2328", color: "#fff" };
const PALETTE: readonly AvatarColours[] = [
  { background: "#2b2b2b", color: "#fff" },
  { background: "#3d5cc4", color: "#fff" },
  { background: "#8a8a8a", color: "#fff" },
  { background: "#5c5c5c", color: "#fff" },
  { background: "#d9531a", color: "#fff" },
  { background: "#2e49a8", color: "#fff" },
];

export function avatarColours(userId: string, kind: "self" | "bot" | "app" | "member" = "member"): AvatarColours {
  if (kind === "self") return SELF;
  if (kind === "bot") return BOT;
  if (kind === "app") return APP;
  return PALETTE[colourHash(userId) % PALETTE.length] as AvatarColours;
}
