import { useEffect, useId, useState, type FormEvent } from "react";
import { Button } from "../app/ui/Button";
import { Dialog } from "../app/ui/Dialog";
import { PostEditor } from "./PostEditor";

export interface PostFormDialogProps {
  open: boolean;
  mode: "create" | "edit";
  /** The values the form starts from; the form is refilled whenever they change. */
  initialTitle?: string;
  initialContent?: string;
  /** Resolves true when the post was saved; the dialog then clears and closes. */
  onSubmit(title: string, content: string): Promise<boolean>;
  onClose(): void;
}

const TEXT = {
  create: {
    title: "Create New Post",
    description: "Share knowledge, updates, or announcements with your team",
    submit: "Create Post",
    busy: "Creating...",
    failure: "Failed to create post",
  },
  edit: {
    title: "Edit Post",
    description: "Update your post content",
    submit: "Save Changes",
    busy: "Saving...",
    failure: null,
  },
} as const;

/** The form of a post's title and body, for a new post or an edit. */
export function PostFormDialog({ open, mode, initialTitle = "", initialContent = "", onSubmit, onClose }: PostFormDialogProps) {
  const text = TEXT[mode];
  const titleId = useId();
  const [title, setTitle] = useState(initialTitle);
  const [content, setContent] = useState(initialContent);
  const [editorKey, setEditorKey] = useState(0);
  const [submitting, setSubmitting] = useState(false);
  const [failed, setFailed] = useState(false);

  const reset = (nextTitle: string, nextContent: string) => {
    setTitle(nextTitle);
    setContent(nextContent);
    setEditorKey((key) => key + 1);
    setFailed(false);
  };

  useEffect(() => {
    reset(initialTitle, initialContent);
  }, [initialTitle, initialContent]);

  // An emptied editor still holds "<p></p>", which counts as content.
  const canSubmit = title.trim() !== "" && content.trim() !== "" && !submitting;

  const close = () => {
    if (submitting) return;
    reset(initialTitle, initialContent);
    onClose();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!canSubmit) return;
    setSubmitting(true);
    setFailed(false);
    const saved = await onSubmit(title, content);
    setSubmitting(false);
    if (saved) {
      reset(initialTitle, initialContent);
      onClose();
    } else {
      // What was typed stays, so nothing is lost to a failed request.
      setFailed(true);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : close())} title={text.title} description={text.description} className="max-w-2xl">
      <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        {failed && text.failure && (
          <p role="alert" className="rounded-md border border-danger bg-danger-soft px-3 py-2 text-sm text-danger">
            {text.failure}
          </p>
        )}
        <div className="flex flex-col gap-1.5">
          <label htmlFor={titleId} className="text-sm font-medium">
            Title
          </label>
          <input
            id={titleId}
            autoFocus
            value={title}
            disabled={submitting}
            onChange={(event) => setTitle(event.target.value)}
            placeholder="Enter post title..."
            className="h-10 rounded-md border border-hair bg-surface px-3 text-sm outline-none focus-visible:border-hair-strong disabled:opacity-50"
          />
        </div>
        <div className="flex flex-col gap-1.5">
          <span className="text-sm font-medium">Content</span>
          <PostEditor key={editorKey} content={content} onChange={setContent} disabled={submitting} placeholder="Write your post content..." />
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close} disabled={submitting}>
            Cancel
          </Button>
          <Button type="submit" disabled={!canSubmit}>
            {submitting ? text.busy : text.submit}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
