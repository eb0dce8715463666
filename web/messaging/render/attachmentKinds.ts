import type { Attachment } from "../messageTypes";
import { httpUrl } from "./safeUrl";
import type { ViewerImage } from "./imageViewerStore";

export type AttachmentKind = "image" | "video" | "audio" | "file";

export function attachmentKind(contentType: string): AttachmentKind {
  const type = contentType.toLowerCase();
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  return "file";
}

/** The message's images as the viewer takes them (only those with a web address). */
export function viewerImages(attachments: readonly Attachment[]): { images: ViewerImage[]; indexById: Map<string, number> } {
  const images: ViewerImage[] = [];
  const indexById = new Map<string, number>();
  for (const attachment of attachments) {
    const url = httpUrl(attachment.url);
    if (attachmentKind(attachment.contentType) !== "image" || !url) continue;
    indexById.set(attachment.id, images.length);
    images.push({ url, name: attachment.name });
  }
  return { images, indexById };
}

/** What the audio player plays: the transcoded copy when there is one. */
export function audioSource(attachment: Attachment): { src: string; contentType: string } | null {
  const transcoded = httpUrl(attachment.transcodedUrl);
  const src = transcoded ?? httpUrl(attachment.url);
  if (!src) return null;
  return { src, contentType: (transcoded ? attachment.transcodedContentType : null) ?? attachment.contentType };
}

const SIZE_UNITS = ["B", "KB", "MB", "GB"] as const;

/** "0 B", "1.5 KB", "2 MB": the largest unit keeping the value at least 1, two decimals at most. */
export function fileSizeText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  let unit = 0;
  let value = bytes;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${Number(value.toFixed(2))} ${SIZE_UNITS[unit]}`;
}

export type FileIcon = "image" | "video" | "audio" | "archive" | "document" | "file";

/** The icon a file card shows for its content type. */
export function fileIcon(contentType: string): FileIcon {
  const type = contentType.toLowerCase();
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  if (type.includes("zip") || type.includes("compressed")) return "archive";
  if (["pdf", "document", "text", "msword", "officedocument"].some((part) => type.includes(part))) return "document";
  return "file";
}
