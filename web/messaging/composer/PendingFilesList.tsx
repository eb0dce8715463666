import { Check, File, FileArchive, FileAudio, FileText, FileVideo, Image, Loader2, X, type LucideIcon } from "lucide-react";
import { useStore } from "zustand";
import { fileIconKind, formatFileSize, type FileIconKind } from "./fileDisplay";
import type { PendingFile, PendingFiles } from "./pendingFiles";

const ICONS: Record<FileIconKind, LucideIcon> = { image: Image, video: FileVideo, audio: FileAudio, archive: FileArchive, document: FileText, file: File };

/** The files waiting to go out with the next message. */
export function PendingFilesList({ pending }: { pending: PendingFiles }) {
  const files = useStore(pending.state, (state) => state.files);
  if (files.length === 0) return null;
  return (
    <ul aria-label="Attachments" className="flex flex-wrap gap-2 px-3 pt-2">
      {files.map((file) => (
        <PendingFileItem key={file.id} file={file} onRemove={() => pending.remove(file.id)} />
      ))}
    </ul>
  );
}

function PendingFileItem({ file, onRemove }: { file: PendingFile; onRemove(): void }) {
  const kind = fileIconKind(file.file.type);
  const Icon = ICONS[kind];
  return (
    <li className="relative flex w-56 items-center gap-2 rounded-md border border-hair bg-surface-sunken p-2" data-status={file.status}>
      {kind === "image" ? (
        <img src={file.previewUrl} alt="" className="size-9 shrink-0 rounded object-cover" />
      ) : (
        <span className="inline-flex size-9 shrink-0 items-center justify-center rounded bg-surface text-ink-muted">
          <Icon aria-hidden="true" className="size-4" strokeWidth={1.75} />
        </span>
      )}
      <span className="min-w-0 flex-1">
        <span className="block truncate text-xs font-medium text-ink" title={file.name}>{file.name}</span>
        <span className="flex items-center gap-1 text-[11px] text-ink-muted">
          {formatFileSize(file.size)}
          {file.status === "uploading" && <Loader2 aria-label="Uploading" className="size-3 animate-spin motion-reduce:animate-none" strokeWidth={1.75} />}
          {file.status === "success" && <Check aria-label="Uploaded" className="size-3 text-success" strokeWidth={1.75} />}
          {file.status === "error" && <span className="rounded bg-danger-soft px-1 font-medium text-danger">Error</span>}
        </span>
        {file.status === "uploading" && (
          <span aria-hidden="true" className="mt-1 block h-1 overflow-hidden rounded bg-hair">
            <span className="block h-full w-1/2 bg-accent" />
          </span>
        )}
        {file.status === "error" && file.error && <span className="block truncate text-[11px] text-danger" title={file.error}>{file.error}</span>}
      </span>
      {file.status !== "uploading" && (
        <button type="button" aria-label="Remove file" title="Remove file" onClick={onRemove} className="rounded p-0.5 text-ink-muted hover:bg-surface hover:text-ink">
          <X className="size-3.5" strokeWidth={1.75} />
        </button>
      )}
    </li>
  );
}
