import { Mic, Paperclip, SendHorizontal, Smile } from "lucide-react";
import { lazy, Suspense, useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import { useStore } from "zustand";
import { getStoredToken } from "../../api/session/storage";
import { readFileAsBase64, uploadFile, type UploadRequest } from "../../api/uploads";
import { cn } from "../../app/ui/cn";
import { conversationLabel, type ChatChannel, type ChatMember } from "../authors";
import { ReactionPicker } from "../operations/EmojiPalette";
import { plainTextOf } from "../plainText";
import { ComposerHintText } from "./ComposerHintText";
import { clearDraft, draftFor, keepDraft } from "./drafts";
import { prepareForUpload } from "./heic";
import { MessageRichTextEditor, type MessageEditorHandle } from "./MessageRichTextEditor";
import { PendingFiles } from "./pendingFiles";
import { PendingFilesList } from "./PendingFilesList";
import { submitComposer } from "./submitComposer";
import type { SlashCommand } from "./suggestions";

const PollDialog = lazy(() => import("./PollDialog"));
const VoiceRecorderDialog = lazy(() => import("../voice/VoiceRecorderDialog"));

export interface ComposerSend {
  (html: string, attachmentIds: string[], handlers: { onAccepted(): void; onUnsent(): void }): void;
}

export interface ChannelComposerProps {
  channel: ChatChannel;
  members: readonly ChatMember[];
  send: ComposerSend;
  createPoll(channelId: string, question: string, options: string[]): Promise<void>;
  uploadRequest?: UploadRequest;
  getToken?(): string | null;
}

/** The composer below a conversation: rich text, attachments, voice messages, emoji and "/poll". */
export default function ChannelComposer({ channel, members, send, createPoll, uploadRequest = uploadFile, getToken = getStoredToken }: ChannelComposerProps) {
  const editor = useRef<MessageEditorHandle>(null);
  const [pending] = useState(() => new PendingFiles());
  const files = useStore(pending.state, (state) => state.files);
  const uploading = useStore(pending.state, (state) => state.uploading);
  // The text belongs to its conversation: switching shows that conversation's own draft.
  const [held, setHeldState] = useState(() => ({ id: channel.id, text: draftFor(channel.id) }));
  if (held.id !== channel.id) setHeldState({ id: channel.id, text: draftFor(channel.id) });
  const text = held.id === channel.id ? held.text : draftFor(channel.id);
  const [pollOpen, setPollOpen] = useState(false);
  const [voiceOpen, setVoiceOpen] = useState(false);
  const [emojiOpen, setEmojiOpen] = useState(false);
  const [nudged, setNudged] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  useEffect(() => () => pending.clear(), [pending, channel.id]);
  useEffect(() => {
    if (!nudged) return;
    const timer = window.setTimeout(() => setNudged(false), 400);
    return () => window.clearTimeout(timer);
  }, [nudged]);

  const setHeld = (conversationId: string, html: string) => {
    keepDraft(conversationId, html);
    setHeldState((current) => (current.id === conversationId ? { id: conversationId, text: html } : current));
  };
  const clearComposer = (conversationId: string) => {
    clearDraft(conversationId);
    setHeldState((current) => (current.id === conversationId ? { id: conversationId, text: "" } : current));
  };

  const label = conversationLabel(channel);
  const commands = useMemo<SlashCommand[]>(
    () => [{ id: "poll", title: "/poll", description: "Create a poll", icon: "\u{1F4CA}", action: () => setPollOpen(true) }],
    [],
  );
  const canSend = plainTextOf(text) !== "" || files.length > 0;

  const submit = async () => {
    const conversationId = channel.id;
    const target = { type: channel.is_dm ? ("dm" as const) : ("channel" as const), id: conversationId };
    await submitComposer({
      html: editor.current?.getContent() || text,
      held: text,
      setHeld: (html) => setHeld(conversationId, html),
      files: () => pending.files,
      upload: () => pending.upload({ token: getToken(), target, request: uploadRequest, readBase64: readFileAsBase64, prepare: (file) => prepareForUpload(file) }),
      clearFiles: () => pending.clear(),
      restoreFiles: (entries) => pending.restore(entries),
      openPoll: () => setPollOpen(true),
      clearComposer: () => clearComposer(conversationId),
      nudge: () => setNudged(true),
      send: (html, attachmentIds, onUnsent) => send(html, attachmentIds, { onAccepted: () => clearComposer(conversationId), onUnsent }),
    });
  };
  const onFormSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit();
  };

  return (
    <form onSubmit={onFormSubmit} className="shrink-0 px-5 pb-3 pt-2">
      <div className="rounded-lg border border-hair bg-surface focus-within:border-hair-strong">
        <PendingFilesList pending={pending} />
        <MessageRichTextEditor
          ref={editor}
          placeholder={`Message ${label}`}
          content={text}
          onChange={(html) => setHeld(channel.id, html)}
          onSubmit={() => void submit()}
          hasPendingAttachments={files.length > 0}
          slashCommands={commands}
          members={members}
          footer={
            <div className="flex items-center gap-1 px-2 pb-1.5">
              <input
                ref={fileInput}
                type="file"
                multiple
                hidden
                data-testid="composer-file-input"
                onChange={(event) => {
                  pending.add(Array.from(event.target.files ?? []));
                  event.target.value = "";
                }}
              />
              <IconButton title="Attach files" disabled={uploading} onClick={() => fileInput.current?.click()}>
                <Paperclip className="size-4" strokeWidth={1.75} />
              </IconButton>
              <IconButton title="Record voice message" disabled={uploading} onClick={() => setVoiceOpen(true)}>
                <Mic className="size-4" strokeWidth={1.75} />
              </IconButton>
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
                aria-label="Send"
                title="Send"
                disabled={!canSend}
                className={cn(
                  "ml-auto inline-flex size-8 items-center justify-center rounded-md transition-colors",
                  canSend ? "bg-highlight text-white hover:bg-highlight-strong" : "text-ink-disabled",
                )}
              >
                <SendHorizontal aria-hidden="true" strokeWidth={1.75} className={cn("size-4 transition-transform duration-200", nudged && "translate-x-1")} />
              </button>
            </div>
          }
        />
      </div>
      <ComposerHintText />
      <Suspense fallback={null}>
        {pollOpen && <PollDialog open={pollOpen} onOpenChange={setPollOpen} createPoll={(question, options) => createPoll(channel.id, question, options)} />}
        {voiceOpen && <VoiceRecorderDialog onRecorded={(file) => pending.add([file])} onClose={() => setVoiceOpen(false)} />}
      </Suspense>
    </form>
  );
}

const ICON_BUTTON = "inline-flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-surface-sunken hover:text-ink disabled:opacity-40";

function IconButton({ title, disabled, onClick, children }: { title: string; disabled?: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button type="button" title={title} aria-label={title} disabled={disabled} onClick={onClick} className={ICON_BUTTON}>
      {children}
    </button>
  );
}
