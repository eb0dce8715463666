// How a pending file is described: its size text and the icon for its type.

const UNITS = ["B", "KB", "MB", "GB"] as const;

/** "0 B", "1.5 KB", "2 MB": the largest unit keeping the value at least 1, two decimals at most. */
export function formatFileSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  let unit = 0;
  let value = bytes;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${Number(value.toFixed(2))} ${UNITS[unit]}`;
}

export type FileIconKind = "image" | "video" | "audio" | "archive" | "document" | "file";

export function fileIconKind(contentType: string): FileIconKind {
  const type = contentType.toLowerCase();
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  if (type.includes("zip") || type.includes("compressed")) return "archive";
  if (["pdf", "document", "text", "msword", "officedocument"].some((part) => type.includes(part))) return "document";
  return "file";
}
