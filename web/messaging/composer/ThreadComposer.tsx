import { Paperclip, Send, Smile } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useStore } from "zustand";
import { getStoredToken } from "../../api/session/storage";
import { readFileAsBase64, uploadFile, type UploadedAttachment, type UploadRequest } from "../../api/uploads";
import type { ChatMember } from "../authors";
import { ReactionPicker } from "../operations/EmojiPalette";
import { plainTextOf } from "../plainText";
import { prepareForUpload } from "./heic";
import { MessageRichTextEditor, type MessageEditorHandle } from "./MessageRichTextEditor";
import { PendingFiles } from "./pendingFiles";
import { PendingFilesList } from "./PendingFilesList";
import { submitComposer } from "./submitComposer";

export interface ThreadComposerProps {
  channelId: string;
  /** The thread's parent: a new thread starts with an empty composer. */
  parentId: string;
  members: readonly ChatMember[];
  sendReply(html: string, attachments: UploadedAttachment[]): void;
  uploadRequest?: UploadRequest;
  getToken?(): string | null;
}

/** The reply box at the bottom of the thread panel: rich text, files and emoji. */
export default function ThreadComposer({ channelId, parentId, members, sendReply, uploadRequest = uploadFile, getToken = getStoredToken }: ThreadComposerProps) {
  const editor = useRef<MessageEditorHandle>(null);
  const [pending] = useState(() => new PendingFiles());
  const files = useStore(pending.state, (state) => state.files);
  const uploading = useStore(pending.state, (state) => state.uploading);
  const [text, setText] = useState("");
  const [emojiOpen, setEmojiOpen] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  useEffect(() => {
    setText("");
    return () => pending.clear();
  }, [pending, channelId, parentId]);

  const canSend = plainTextOf(text) !== "" || files.length > 0;
  const submit = async () => {
    let uploaded: UploadedAttachment[] = [];
    await submitComposer({
      html: editor.current?.getContent() || text,
      held: text,
      setHeld: setText,
      files: () => pending.files,
      upload: async () => {
        uploaded = await pending.upload({
          token: getToken(),
          target: { type: "thread", id: channelId },
          request: uploadRequest,
          readBase64: readFileAsBase64,
          prepare: (file) => prepareForUpload(file),
        });
        return uploaded;
      },
      clearFiles: () => pending.clear(),
      restoreFiles: (entries) => pending.restore(entries),
      clearComposer: () => setText(""),
      send: (html) => {
        setText("");
        sendReply(plainTextOf(html) === "" ? "" : html, uploaded);
      },
    });
  };

  return (
    <form
      onSubmit={(event: FormEvent) => {
        event.preventDefault();
        void submit();
      }}
      className="shrink-0 border-t border-hair p-3"
    >
      <div className="rounded-md border border-hair bg-surface focus-within:border-hair-strong">
        <PendingFilesList pending={pending} />
        <MessageRichTextEditor
          ref={editor}
          placeholder="Reply in thread..."
          content={text}
          onChange={setText}
          onSubmit={() => void submit()}
          members={members}
          footer={
            <div className="flex items-center gap-1 px-2 pb-1.5">
              <input
                ref={fileInput}
                type="file"
                multiple
                hidden
                data-testid="thread-file-input"
                onChange={(event) => {
                  pending.add(Array.from(event.target.files ?? []));
                  event.target.value = "";
                }}
              />
              <button type="button" title="Attach files" aria-label="Attach files" disabled={uploading} onClick={() => fileInput.current?.click()} className={ICON_BUTTON}>
                <Paperclip className="size-4" strokeWidth={1.75} />
              </button>
              <ReactionPicker
                open={emojiOpen}
                onOpenChange={setEmojiOpen}
                pickTitle="Insert"
                onPick={(emoji) => editor.current?.insertText(emoji)}
                trigger={
                  <button type="button" title="Insert emoji" aria-label="Insert emoji" className={ICON_BUTTON}>
                    <Smile className="size-4" strokeWidth={1.75} />
                  </button>
                }
              />
              <button
                type="submit"
                aria-label="Send reply"
                title="Send reply"
                disabled={!canSend}
                className="ml-auto flex size-8 items-center justify-center rounded-md bg-accent text-ink-inverse disabled:opacity-40"
              >
                <Send className="size-4" strokeWidth={1.75} />
              </button>
            </div>
          }
        />
      </div>
    </form>
  );
}

const ICON_BUTTON = "inline-flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-surface-sunken hover:text-ink disabled:opacity-40";
