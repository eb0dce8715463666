import { avatarColours } from "./avatarColours";
import { cn } from "../app/ui/cn";

export interface AvatarProps {
  userId: string;
  initials: string;
  kind: "self" | "bot" | "app" | "member";
  imageUrl?: string | null;
  size?: number;
  className?: string;
}

export function Avatar({ userId, initials, kind, imageUrl, size = 40, className }: AvatarProps) {
  const colours = avatarColours(userId, kind);
  const dimensions = { width: size, height: size };
  if (imageUrl) {
    return <img src={imageUrl} alt="" style={dimensions} className={cn("shrink-0 rounded-md object-cover", className)} />;
  }
  return (
    <span
      aria-hidden="true"
      style={{ ...dimensions, background: colours.background, color: colours.color, fontSize: Math.round(size * 0.36) }}
      className={cn("inline-flex shrink-0 select-none items-center justify-center rounded-md font-semibold", className)}
    >
      {initials}
    </span>
  );
}
