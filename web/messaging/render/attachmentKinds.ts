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

// A card's size text and icon are the composer's, so both describe a file alike.
export { formatFileSize as fileSizeText, fileIconKind as fileIcon, type FileIconKind as FileIcon } from "../composer/fileDisplay";
