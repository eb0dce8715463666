import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { ArrowLeft, MoreHorizontal, Pencil, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { Button } from "../app/ui/Button";
import { Dialog } from "../app/ui/Dialog";
import { Spinner } from "../app/ui/Spinner";
import { PostAvatar } from "./PostAvatar";
import { PostComments } from "./PostComments";
import { createPostDetailStore } from "./postDetailStore";
import { PostEditor } from "./PostEditor";
import { formatPostDateTime, fullNameOf, isEdited } from "./postFormat";
import { PostFormDialog } from "./PostFormDialog";
import { postsApi } from "./postsApi";
import { createCommentListStore } from "./postStores";

export interface PostDetailProps {
  postId: string;
  token: string | null;
  currentUserId: string | null;
  onBack(): void;
  onDeleted(): void;
}

const MENU_ITEM = "flex cursor-pointer items-center gap-2 rounded px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-accent-soft";

export function PostDetail({ postId, token, currentUserId, onBack, onDeleted }: PostDetailProps) {
  const [store] = useState(() => createPostDetailStore(postsApi, token, postId));
  const [comments] = useState(() => createCommentListStore(postsApi, token, postId));
  const { post, loading, error } = useStore(store);
  const [editing, setEditing] = useState(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);

  useEffect(() => {
    // The post and its comments are fetched side by side.
    void store.load();
    void comments.load();
  }, [store, comments]);

  const isAuthor = Boolean(post && currentUserId && post.author_id === currentUserId);

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center justify-between">
        <Button variant="ghost" onClick={onBack} className="-ml-2 px-2">
          <ArrowLeft className="size-4" strokeWidth={1.75} aria-hidden="true" />
          Back to Posts
        </Button>
        {isAuthor && (
          <DropdownMenu.Root>
            <DropdownMenu.Trigger asChild>
              <Button variant="ghost" aria-label="Post actions" className="px-2">
                <MoreHorizontal className="size-4" strokeWidth={1.75} aria-hidden="true" />
              </Button>
            </DropdownMenu.Trigger>
            <DropdownMenu.Portal>
              <DropdownMenu.Content align="end" className="z-50 min-w-40 rounded-md border border-hair bg-surface p-1 shadow-popover">
                <DropdownMenu.Item className={MENU_ITEM} onSelect={() => setEditing(true)}>
                  <Pencil className="size-4" strokeWidth={1.75} aria-hidden="true" /> Edit Post
                </DropdownMenu.Item>
                <DropdownMenu.Item className={`${MENU_ITEM} text-danger`} onSelect={() => setConfirmingDelete(true)}>
                  <Trash2 className="size-4" strokeWidth={1.75} aria-hidden="true" /> Delete Post
                </DropdownMenu.Item>
              </DropdownMenu.Content>
            </DropdownMenu.Portal>
          </DropdownMenu.Root>
        )}
      </div>

      {loading ? (
        <div className="flex justify-center py-16">
          <Spinner className="size-6" />
        </div>
      ) : !post ? (
        <p role="alert" className="rounded-md border border-danger bg-danger-soft px-3 py-2 text-sm text-danger">
          {error ?? "Post not found"}
        </p>
      ) : (
        <article className="flex flex-col gap-4">
          <h1 className="text-2xl font-semibold text-ink">{post.title}</h1>
          <div className="flex items-center gap-2 text-sm text-ink-muted">
            <PostAvatar userId={post.author_id} firstName={post.author_first_name} lastName={post.author_last_name} />
            <span className="font-medium text-ink">{fullNameOf(post.author_first_name, post.author_last_name)}</span>
            <span>
              {formatPostDateTime(post.created_at)}
              {isEdited(post.created_at, post.updated_at) && " • edited"}
            </span>
          </div>
          <PostEditor content={post.content} editable={false} />
          <PostComments store={comments} currentUserId={currentUserId} />
        </article>
      )}

      {post && (
        <PostFormDialog
          open={editing}
          mode="edit"
          initialTitle={post.title}
          initialContent={post.content}
          onClose={() => setEditing(false)}
          onSubmit={(title, content) => store.update(title, content)}
        />
      )}
      <Dialog
        open={confirmingDelete}
        onOpenChange={setConfirmingDelete}
        title="Delete Post?"
        description="This action cannot be undone. This will permanently delete the post and all its comments."
      >
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setConfirmingDelete(false)}>
            Cancel
          </Button>
          <Button
            variant="danger"
            onClick={() => {
              setConfirmingDelete(false);
              void store.remove().then((deleted) => deleted && onDeleted());
            }}
          >
            Delete
          </Button>
        </div>
      </Dialog>
    </div>
  );
}
