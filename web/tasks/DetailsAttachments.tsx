import { Check, Loader2, Paperclip, Plus, Upload, X } from "lucide-react";
import { useRef } from "react";
import { cdnBaseUrl } from "../api/config";
import type { PendingUpload } from "../api/uploads";
import type { CardDetails, TaskAttachment } from "./detailsTypes";
import { tasksApi } from "./tasksApi";
import type { CardDetailsController } from "./useCardDetails";
import { useCardUploads } from "./useCardUploads";

function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

function attachmentUrl(attachment: TaskAttachment): string {
  return attachment.url ?? `${cdnBaseUrl}/${attachment.key.split("/").map(encodeURIComponent).join("/")}`;
}

function PendingRow({ entry, disabled, onRemove }: { entry: PendingUpload; disabled: boolean; onRemove(): void }) {
  return (
    <li className="flex flex-col gap-1 rounded-md border border-hair p-2 text-sm" data-status={entry.status}>
      <div className="flex items-center gap-2">
        {entry.status === "uploading" ? (
          <Loader2 aria-label="Uploading" className="size-4 shrink-0 animate-spin text-ink-muted motion-reduce:animate-none" strokeWidth={1.75} />
        ) : entry.status === "success" ? (
          <Check aria-label="Uploaded" className="size-4 shrink-0 text-success" strokeWidth={1.75} />
        ) : (
          <Paperclip className="size-4 shrink-0 text-ink-muted" strokeWidth={1.75} />
        )}
        <span className="min-w-0 flex-1 truncate">{entry.name}</span>
        <span className="text-xs text-ink-subtle">{sizeText(entry.size)}</span>
        {entry.status === "error" && <span className="rounded bg-danger-soft px-1.5 text-xs font-medium text-danger">Error</span>}
        <button
          type="button"
          aria-label="Remove file"
          disabled={disabled}
          onClick={onRemove}
          className="rounded p-1 text-ink-muted hover:text-danger disabled:opacity-40"
        >
          <X className="size-3.5" strokeWidth={1.75} />
        </button>
      </div>
      {entry.status === "error" && entry.error && <p className="text-xs text-danger">{entry.error}</p>}
    </li>
  );
}

export interface DetailsAttachmentsProps {
  token: string;
  cardId: string;
  details: CardDetails;
  controller: CardDetailsController;
}

/** The card's files, and the files chosen to upload and attach. */
export function DetailsAttachments({ token, cardId, details, controller }: DetailsAttachmentsProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const { pending, uploading, failure, choose, remove, upload } = useCardUploads(token, cardId, controller);
  const failureShown = failure !== null && !pending.some((entry) => entry.status === "error" && entry.error === failure);

  return (
    <section className="flex flex-col gap-2" aria-label="Attachments">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">Attachments</h3>
        <button
          type="button"
          onClick={() => chooser.current?.click()}
          className="inline-flex h-7 items-center gap-1 rounded-md px-2 text-sm text-ink-muted hover:bg-accent-soft hover:text-ink"
        >
          <Plus className="size-3.5" strokeWidth={1.75} /> Add
        </button>
        <input
          ref={chooser}
          type="file"
          multiple
          hidden
          aria-label="Choose files to attach"
          onChange={(event) => {
            if (event.target.files) choose(event.target.files);
            event.target.value = "";
          }}
        />
      </div>
      {pending.length > 0 && (
        <div className="flex flex-col gap-2">
          <ul aria-label="Files to upload" className="flex flex-col gap-1.5">
            {pending.map((entry) => (
              <PendingRow key={entry.id} entry={entry} disabled={uploading} onRemove={() => remove(entry.id)} />
            ))}
          </ul>
          {failureShown && <p className="text-xs text-danger">{failure}</p>}
          <button
            type="button"
            disabled={uploading}
            onClick={() => void upload()}
            className="inline-flex h-8 items-center gap-1.5 self-start rounded-md bg-accent px-3 text-sm font-medium text-ink-inverse disabled:opacity-50"
          >
            {uploading ? <Loader2 className="size-4 animate-spin motion-reduce:animate-none" strokeWidth={1.75} /> : <Upload className="size-4" strokeWidth={1.75} />}
            Upload
          </button>
        </div>
      )}
      {details.attachments.length === 0 ? (
        <p className="text-sm text-ink-muted">No attachments yet.</p>
      ) : (
        <ul className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          {details.attachments.map((attachment) => (
            <li key={attachment.id} className="group flex items-center gap-2 rounded-md border border-hair p-2 text-sm">
              <Paperclip className="size-4 shrink-0 text-ink-muted" strokeWidth={1.75} />
              <a href={attachmentUrl(attachment)} target="_blank" rel="noreferrer" className="min-w-0 flex-1 truncate hover:underline">
                {attachment.name}
              </a>
              <span className="text-xs text-ink-subtle">{sizeText(attachment.size)}</span>
              <button
                type="button"
                aria-label="Remove attachment"
                onClick={() => void controller.change(() => tasksApi.removeAttachment(token, cardId, attachment.id))}
                className="invisible rounded p-1 text-ink-muted group-hover:visible hover:text-danger"
              >
                <X className="size-3.5" strokeWidth={1.75} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
