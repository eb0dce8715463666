import { Archive, File, FileAudio, FileImage, FileText, FileVideo, type LucideIcon } from "lucide-react";
import { cn } from "../../app/ui/cn";
import type { Attachment } from "../messageTypes";
import { attachmentKind, audioSource, fileIcon, fileSizeText, viewerImages, type FileIcon } from "./attachmentKinds";
import { CustomAudioPlayer } from "./CustomAudioPlayer";
import { openImageViewer } from "./imageViewerStore";
import { httpUrl } from "./safeUrl";

const ICONS: Record<FileIcon, LucideIcon> = { image: FileImage, video: FileVideo, audio: FileAudio, archive: Archive, document: FileText, file: File };

/** A message's files: one stacked, several side by side and wrapping. */
export function Attachments({ attachments }: { attachments: readonly Attachment[] }) {
  if (attachments.length === 0) return null;
  const { images, indexById } = viewerImages(attachments);
  return (
    <div className={cn("mt-1.5", attachments.length > 1 ? "flex flex-wrap gap-2" : "space-y-2")} data-testid="attachments">
      {attachments.map((attachment) => {
        const url = httpUrl(attachment.url);
        switch (attachmentKind(attachment.contentType)) {
          case "image": {
            const index = indexById.get(attachment.id);
            if (!url || index === undefined) return <FileCard key={attachment.id} attachment={attachment} />;
            return (
              <button
                key={attachment.id}
                type="button"
                onClick={() => openImageViewer(images, index)}
                className="group/image relative size-[200px] shrink-0 overflow-hidden rounded-lg border border-hair bg-surface-sunken"
                aria-label={`Open ${attachment.name}`}
              >
                <img src={url} alt={attachment.name} loading="lazy" width={200} height={200} className="size-full object-cover" />
                <span className="absolute inset-x-0 bottom-0 truncate bg-black/60 px-2 py-1 text-left text-xs text-white opacity-0 transition-opacity group-hover/image:opacity-100">
                  {attachment.name}
                </span>
              </button>
            );
          }
          case "video":
            return (
              <div key={attachment.id} className="max-w-md">
                {url && (
                  <video
                    controls
                    playsInline
                    preload="metadata"
                    className="h-[250px] max-h-[250px] w-full rounded-lg bg-black"
                    onError={(event) => console.error("Video playback error:", event.currentTarget.error)}
                  >
                    <source src={url} type={attachment.contentType} />
                    Your browser does not support the video tag.
                  </video>
                )}
                <div className="mt-1 flex gap-2 text-xs text-ink-muted">
                  <span className="truncate">{attachment.name}</span>
                  <span>{fileSizeText(attachment.size)}</span>
                </div>
              </div>
            );
          case "audio": {
            const source = audioSource(attachment);
            return source ? <CustomAudioPlayer key={attachment.id} src={source.src} contentType={source.contentType} name={attachment.name} /> : <FileCard key={attachment.id} attachment={attachment} />;
          }
          case "file":
            return <FileCard key={attachment.id} attachment={attachment} />;
        }
      })}
    </div>
  );
}

function FileCard({ attachment }: { attachment: Attachment }) {
  const Icon = ICONS[fileIcon(attachment.contentType)];
  const url = httpUrl(attachment.url);
  return (
    <div className="flex w-72 max-w-full items-center gap-3 rounded-lg border border-hair bg-surface px-3 py-2" data-testid="file-card">
      <Icon className="size-8 shrink-0 text-ink-muted" strokeWidth={1.75} aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm font-medium text-ink" title={attachment.name}>
          {attachment.name}
        </div>
        <div className="text-xs text-ink-muted">{fileSizeText(attachment.size)}</div>
      </div>
      {url && (
        <a href={url} download={attachment.name} target="_blank" rel="noopener noreferrer" className="shrink-0 rounded-md border border-hair px-2 py-1 text-xs font-medium text-ink hover:bg-surface-sunken">
          Download file
        </a>
      )}
    </div>
  );
}
