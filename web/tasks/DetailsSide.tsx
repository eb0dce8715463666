import { formatDistanceToNow } from "date-fns";
import { Eye, EyeOff, Trash2 } from "lucide-react";
import { useState } from "react";
import { addCommentChange, deleteCommentChange, isOptimisticId } from "./detailsLayer";
import { plainToHtml, visibleText } from "./detailsText";
import type { CardDetails, TaskComment } from "./detailsTypes";
import { RichText } from "./DetailsFields";
import { displayName, initials, type Person } from "./roster";
import { tasksApi } from "./tasksApi";
import type { CardDetailsController } from "./useCardDetails";

function Author({ userId, roster }: { userId: string | null; roster: readonly Person[] }) {
  const person = userId ? roster.find((p) => p.id === userId) : undefined;
  return (
    <span className="flex items-center gap-2">
      <span className="inline-flex size-6 items-center justify-center rounded-full bg-accent-soft text-[10px] font-semibold">{person ? initials(person) : "?"}</span>
      <span className="font-medium">{person ? displayName(person) : "Someone"}</span>
    </span>
  );
}

function ago(time: number): string {
  return formatDistanceToNow(new Date(time), { addSuffix: true });
}

export interface DetailsSideProps {
  token: string;
  cardId: string;
  currentUserId: string | null;
  roster: readonly Person[];
  details: CardDetails | null;
  controller: CardDetailsController;
}

/** Comments and the card's activity record. */
export function DetailsSide({ token, cardId, currentUserId, roster, details, controller }: DetailsSideProps) {
  const [text, setText] = useState("");
  const [showActivity, setShowActivity] = useState(false);
  if (!details) return <p className="text-sm text-ink-muted">Comments and activity will load with card details.</p>;

  const send = async () => {
    const body = plainToHtml(text.trim());
    if (visibleText(body) === "") return;
    const typed = text;
    setText("");
    const now = Date.now();
    const comment: TaskComment = { id: controller.optimisticId("comment"), cardId, body, createdBy: currentUserId, createdAt: now, updatedAt: now };
    const ok = await controller.change(() => tasksApi.addComment(token, cardId, body), addCommentChange(comment));
    if (!ok) setText((current) => current || typed);
  };
  const activityLabel = showActivity ? "Hide activity details" : "Show activity details";
  return (
    <div className="flex min-h-0 flex-col gap-3">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">Comments and activity</h3>
        <button type="button" aria-label={activityLabel} title={activityLabel} onClick={() => setShowActivity(!showActivity)} className="rounded p-1 text-ink-muted hover:bg-accent-soft">
          {showActivity ? <EyeOff className="size-4" strokeWidth={1.75} /> : <Eye className="size-4" strokeWidth={1.75} />}
        </button>
      </div>
      <div className="flex flex-col gap-2">
        <textarea
          aria-label="Comment"
          placeholder="Write a comment..."
          value={text}
          onChange={(event) => setText(event.target.value)}
          className="min-h-16 rounded-md border border-hair bg-surface p-2 text-sm outline-none focus:border-hair-strong"
        />
        <button type="button" disabled={visibleText(text) === ""} onClick={() => void send()} className="h-8 self-start rounded-md bg-accent px-3 text-sm text-ink-inverse disabled:opacity-50">
          Comment
        </button>
      </div>
      <ul className="flex max-h-80 flex-col gap-3 overflow-y-auto lg:max-h-none">
        {details.comments.map((comment) => (
          <li key={comment.id} className="group flex flex-col gap-1 text-sm" data-comment-id={comment.id}>
            <div className="flex items-center gap-2">
              <Author userId={comment.createdBy} roster={roster} />
              <span className="text-xs text-ink-subtle">{isOptimisticId(comment.id) ? "Saving…" : ago(comment.createdAt)}</span>
              <button
                type="button"
                aria-label="Delete comment"
                disabled={isOptimisticId(comment.id)}
                onClick={() => void controller.change(() => tasksApi.deleteComment(token, comment.id), deleteCommentChange(comment.id))}
                className="ml-auto invisible rounded p-1 text-ink-muted group-hover:visible hover:text-danger"
              >
                <Trash2 className="size-3.5" strokeWidth={1.75} />
              </button>
            </div>
            <RichText html={comment.body} className="pl-8" />
          </li>
        ))}
        {showActivity &&
          details.activities.map((activity) => (
            <li key={activity.id} className="flex flex-col gap-0.5 text-sm">
              <Author userId={activity.createdBy} roster={roster} />
              <span className="pl-8 text-ink-muted">
                {activity.message} · {ago(activity.createdAt)}
              </span>
            </li>
          ))}
      </ul>
    </div>
  );
}
