import { buildApiUrl } from "../api/buildUrl";

// Pure rules of the file browser: the request address, sizes, dates, and how
// a next page joins the list.

export type FileTypeFilter = "all" | "images" | "videos" | "audio" | "documents";

export const FILE_TYPES: { id: FileTypeFilter; label: string }[] = [
  { id: "all", label: "All files" },
  { id: "images", label: "Images" },
  { id: "videos", label: "Videos" },
  { id: "audio", label: "Audio" },
  { id: "documents", label: "Documents" },
];

export interface FileFilters {
  channelId: string | null;
  fileType: FileTypeFilter;
  searchQuery: string;
}

/** `channelId` and the trimmed search are sent only when set. */
export function filesUrl(page: number, filters: FileFilters, build: typeof buildApiUrl = buildApiUrl): string {
  const search = filters.searchQuery.trim();
  return build("files", {
    query: {
      page: String(page),
      limit: "20",
      fileType: filters.fileType,
      channelId: filters.channelId ?? undefined,
      searchQuery: search === "" ? undefined : search,
    },
  });
}

const UNITS = ["B", "KB", "MB", "GB"];

export function formatFileSize(bytes: number): string {
  if (bytes === 0) return "0 B";
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${Number(value.toFixed(2))} ${UNITS[unit]}`;
}

/** Appends a next page, skipping files already listed (one uploaded between two pages would show twice). */
export function appendPage<T extends { id: string }>(loaded: readonly T[], next: readonly T[]): T[] {
  const seen = new Set(loaded.map((file) => file.id));
  return [...loaded, ...next.filter((file) => !seen.has(file.id))];
}

/** The channel filter falls back to all channels when its channel is not in the current list. */
export function channelFilterInList(channelId: string | null, channels: readonly { id: string }[]): string | null {
  return channelId !== null && channels.some((channel) => channel.id === channelId) ? channelId : null;
}
