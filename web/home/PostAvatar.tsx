import { cn } from "../app/ui/cn";
import { avatarColours } from "../messaging/avatarColours";
import { initialsOf } from "./postFormat";

export interface PostAvatarProps {
  userId: string;
  firstName?: string | null;
  lastName?: string | null;
  size?: number;
  className?: string;
}

export function PostAvatar({ userId, firstName, lastName, size = 32, className }: PostAvatarProps) {
  const colours = avatarColours(userId);
  return (
    <span
      aria-hidden="true"
      style={{ width: size, height: size, background: colours.background, color: colours.color, fontSize: Math.round(size * 0.38) }}
      className={cn("inline-flex shrink-0 select-none items-center justify-center rounded-full font-semibold", className)}
    >
      {initialsOf(firstName, lastName)}
    </span>
  );
}
