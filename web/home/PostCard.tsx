import { Calendar, MessageSquare } from "lucide-react";
import { PostAvatar } from "./PostAvatar";
import { formatPostDate, fullNameOf, isEdited, postPreview } from "./postFormat";
import type { Post } from "./postsApi";

export const MAX_SHOWN_COMMENTERS = 3;

/** The commenters a card shows: none without comments, else the first three. */
export function shownCommenters(post: Pick<Post, "comment_count" | "recent_commenters">): Post["recent_commenters"] {
  return post.comment_count > 0 ? post.recent_commenters.slice(0, MAX_SHOWN_COMMENTERS) : [];
}

export function PostCard({ post, onOpen }: { post: Post; onOpen(): void }) {
  const commenters = shownCommenters(post);
  return (
    <button
      type="button"
      onClick={onOpen}
      aria-label={post.title}
      className="w-full rounded-lg border border-hair bg-surface p-4 text-left transition-colors hover:bg-message-hover"
    >
      <h3 className="truncate text-base font-semibold text-ink">{post.title}</h3>
      <div className="mt-2 flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-ink-muted">
        <span className="inline-flex items-center gap-1.5">
          <PostAvatar userId={post.author_id} firstName={post.author_first_name} lastName={post.author_last_name} size={20} />
          <span className="font-medium text-ink">{fullNameOf(post.author_first_name, post.author_last_name)}</span>
        </span>
        <span className="inline-flex items-center gap-1">
          <Calendar className="size-3.5" strokeWidth={1.75} aria-hidden="true" />
          {formatPostDate(post.created_at)}
        </span>
        {isEdited(post.created_at, post.updated_at) && <span>edited</span>}
        {commenters.length > 0 && (
          <span className="inline-flex items-center gap-1.5">
            <span className="flex -space-x-1.5" data-testid="commenters">
              {commenters.map((commenter, index) => (
                // The first commenter lies on top.
                <span key={commenter.id} style={{ zIndex: MAX_SHOWN_COMMENTERS - index }} className="relative">
                  <PostAvatar
                    userId={commenter.id}
                    firstName={commenter.first_name}
                    lastName={commenter.last_name}
                    size={20}
                    className="ring-2 ring-surface"
                  />
                </span>
              ))}
            </span>
            <span className="inline-flex items-center gap-1">
              <MessageSquare className="size-3.5" strokeWidth={1.75} aria-hidden="true" />
              {post.comment_count}
            </span>
          </span>
        )}
      </div>
      <p className="mt-2 truncate text-sm text-ink-muted">{postPreview(post.content)}</p>
    </button>
  );
}
