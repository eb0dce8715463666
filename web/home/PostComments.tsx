import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { MoreHorizontal } from "lucide-react";
import { useState, type FormEvent } from "react";
import { useStore } from "zustand";
import { Button } from "../app/ui/Button";
import { Spinner } from "../app/ui/Spinner";
import { PostAvatar } from "./PostAvatar";
import { formatPostDateTime, fullNameOf, isEdited } from "./postFormat";
import type { PostComment } from "./postsApi";
import type { CommentListStore } from "./postStores";

const FIELD = "h-9 flex-1 rounded-md border border-hair bg-surface px-3 text-sm outline-none focus-visible:border-hair-strong";
const MENU_ITEM = "flex cursor-pointer items-center gap-2 rounded px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-accent-soft";

interface CommentItemProps {
  comment: PostComment;
  own: boolean;
  editing: boolean;
  editText: string;
  onEditText(text: string): void;
  onStartEdit(): void;
  onSave(): void;
  onCancel(): void;
  onDelete(): void;
}

function CommentItem({ comment, own, editing, editText, onEditText, onStartEdit, onSave, onCancel, onDelete }: CommentItemProps) {
  return (
    <li className="group flex gap-3" data-comment-id={comment.id}>
      <PostAvatar userId={comment.author_id} firstName={comment.author_first_name} lastName={comment.author_last_name} size={28} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2 text-xs text-ink-muted">
          <span className="text-sm font-medium text-ink">{fullNameOf(comment.author_first_name, comment.author_last_name)}</span>
          <span>
            {formatPostDateTime(comment.created_at)}
            {isEdited(comment.created_at, comment.updated_at) && " • edited"}
          </span>
          {own && !editing && (
            <DropdownMenu.Root>
              <DropdownMenu.Trigger asChild>
                <button
                  type="button"
                  aria-label="Comment actions"
                  className="ml-auto rounded p-1 opacity-0 hover:bg-accent-soft focus-visible:opacity-100 group-hover:opacity-100 data-[state=open]:opacity-100"
                >
                  <MoreHorizontal className="size-4" strokeWidth={1.75} aria-hidden="true" />
                </button>
              </DropdownMenu.Trigger>
              <DropdownMenu.Portal>
                <DropdownMenu.Content align="end" className="z-50 min-w-32 rounded-md border border-hair bg-surface p-1 shadow-popover">
                  <DropdownMenu.Item className={MENU_ITEM} onSelect={onStartEdit}>
                    Edit
                  </DropdownMenu.Item>
                  <DropdownMenu.Item className={`${MENU_ITEM} text-danger`} onSelect={onDelete}>
                    Delete
                  </DropdownMenu.Item>
                </DropdownMenu.Content>
              </DropdownMenu.Portal>
            </DropdownMenu.Root>
          )}
        </div>
        {editing ? (
          <div className="mt-1 flex gap-2">
            <input aria-label="Edit comment" autoFocus value={editText} onChange={(event) => onEditText(event.target.value)} className={FIELD} />
            <Button className="h-9" onClick={onSave}>
              Save
            </Button>
            <Button variant="secondary" className="h-9" onClick={onCancel}>
              Cancel
            </Button>
          </div>
        ) : (
          <p className="mt-0.5 whitespace-pre-wrap break-words text-sm text-ink">{comment.content}</p>
        )}
      </div>
    </li>
  );
}

/** A post's comments: plain text, newest first; each author may edit or delete their own. */
export function PostComments({ store, currentUserId }: { store: CommentListStore; currentUserId: string | null }) {
  const { comments, loading } = useStore(store);
  const [draft, setDraft] = useState("");
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editText, setEditText] = useState("");

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!draft.trim()) return;
    if (await store.create(draft)) setDraft("");
  };

  const save = async () => {
    if (!editingId || !editText.trim()) return;
    // Edit mode ends only once the service took the change.
    if (await store.update(editingId, editText)) {
      setEditingId(null);
      setEditText("");
    }
  };

  return (
    <section className="mt-4 border-t border-hair pt-4">
      <h2 className="text-base font-semibold text-ink">
        Comments{comments.length > 0 && ` (${comments.length})`}
      </h2>
      <form onSubmit={(event) => void submit(event)} className="mt-3 flex gap-2">
        <input aria-label="Add a comment" placeholder="Add a comment..." value={draft} onChange={(event) => setDraft(event.target.value)} className={FIELD} />
        <Button type="submit" className="h-9" disabled={!draft.trim()}>
          Post
        </Button>
      </form>
      {loading && comments.length === 0 ? (
        <div className="flex justify-center py-6">
          <Spinner />
        </div>
      ) : comments.length === 0 ? (
        <p className="py-6 text-center text-sm text-ink-muted">No comments yet. Be the first to comment!</p>
      ) : (
        <ul aria-label="Comments" className="mt-4 flex flex-col gap-4">
          {comments.map((comment) => (
            <CommentItem
              key={comment.id}
              comment={comment}
              own={Boolean(currentUserId) && comment.author_id === currentUserId}
              editing={editingId === comment.id}
              editText={editText}
              onEditText={setEditText}
              onStartEdit={() => {
                setEditingId(comment.id);
                setEditText(comment.content);
              }}
              onSave={() => void save()}
              onCancel={() => {
                setEditingId(null);
                setEditText("");
              }}
              onDelete={() => void store.remove(comment.id)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
