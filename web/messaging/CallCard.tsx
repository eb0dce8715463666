import { Phone, PhoneCall, Video } from "lucide-react";
import type { CallCardInfo } from "./callNotices";

export function CallCard({ call }: { call: CallCardInfo }) {
  const Icon = call.role === "end" ? PhoneCall : call.media === "video" ? Video : Phone;
  const title = call.role === "end" ? "Call" : call.media === "video" ? "Video call" : "Audio call";
  return (
    <div className="inline-flex items-center gap-3 rounded-lg border border-hair bg-surface px-3 py-2" data-call-card={call.role}>
      <span className="inline-flex size-8 items-center justify-center rounded-md bg-surface-sunken text-ink-muted">
        <Icon aria-hidden="true" strokeWidth={1.75} className="size-4" />
      </span>
      <div className="flex flex-col text-sm">
        <span className="font-medium text-ink">{title}</span>
        <span className="text-xs text-ink-muted">{callStatusParts(call).join(" · ")}</span>
      </div>
    </div>
  );
}

function callStatusParts(call: CallCardInfo): string[] {
  const parts: string[] = [];
  if (call.role === "start") parts.push("Started");
  if (call.ended) parts.push("Ended");
  if (call.durationLabel) parts.push(call.durationLabel);
  return parts;
}
