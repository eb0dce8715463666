import { cn } from "../app/ui/cn";
import type { PresenceValue } from "./presence";

const LABELS: Record<PresenceValue, string> = {
  online: "Online",
  away: "Away",
  offline: "Offline",
  unknown: "Status unknown",
};

/**
 * Online and away are filled dots. Offline and unknown are an empty ring where a list
 * of people needs the slot kept (the sidebar) and nothing where it does not.
 */
export function PresenceDot({
  presence,
  variant = "sidebar",
  className,
}: {
  presence: PresenceValue;
  variant?: "sidebar" | "panel";
  className?: string;
}) {
  const filled = presence === "online" || presence === "away";
  if (!filled && variant === "panel") return null;
  return (
    <span
      role="img"
      aria-label={LABELS[presence]}
      title={LABELS[presence]}
      data-presence={presence}
      className={cn(
        "inline-block size-2.5 shrink-0 rounded-full",
        presence === "online" && "bg-success",
        presence === "away" && "bg-warning",
        !filled && "border-[1.5px] border-presence-offline bg-transparent",
        className,
      )}
    />
  );
}
