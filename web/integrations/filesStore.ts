import { createStore } from "zustand/vanilla";
import { z } from "zod";
import { appendPage, filesUrl, type FileFilters, type FileTypeFilter } from "./fileRules";

const fileSchema = z.object({
  id: z.string(),
  key: z.string().default(""),
  url: z.string().nullish(),
  name: z.string(),
  size: z.number().default(0),
  content_type: z.string().default("application/octet-stream"),
  bucket: z.string().nullish(),
  uploaded_by: z.string().nullish(),
  uploaded_at: z.string(),
  message_id: z.string().nullish(),
  channel_id: z.string(),
  channel_name: z.string().nullish(),
  channel_type: z.string().nullish(),
  uploader_name: z.string().nullish(),
  uploader_avatar: z.string().nullish(),
});
export type SharedFile = z.infer<typeof fileSchema>;

const answerSchema = z.object({
  files: z.array(fileSchema).default([]),
  pagination: z.object({ page: z.number(), totalPages: z.number(), hasMore: z.boolean() }),
});

export interface FilesState extends FileFilters {
  files: SharedFile[];
  loading: boolean;
  loadingMore: boolean;
  error: string | null;
  page: number;
  totalPages: number;
  hasMore: boolean;
}

export type FetchLike = (url: string, init: RequestInit) => Promise<Response>;

// One store for the whole application: reopening the Files view keeps its
// filters. Every request carries a number; an answer for a superseded one
// (a newer filter or first page) is dropped.
export function createFilesStore(fetchImpl: FetchLike = (url, init) => fetch(url, init)) {
  const store = createStore<FilesState>(() => ({
    files: [],
    loading: false,
    loadingMore: false,
    error: null,
    page: 1,
    totalPages: 1,
    hasMore: false,
    channelId: null,
    fileType: "all",
    searchQuery: "",
  }));
  let requestNumber = 0;

  async function fetchPage(token: string, page: number, filters: FileFilters, failure: string) {
    const response = await fetchImpl(filesUrl(page, filters), { headers: { Authorization: `Bearer ${token}` } });
    if (!response.ok) throw new Error(`${failure}${response.statusText}`);
    return answerSchema.parse(await response.json());
  }

  const filters = (): FileFilters => {
    const { channelId, fileType, searchQuery } = store.getState();
    return { channelId, fileType, searchQuery };
  };

  return {
    store,
    async load(token: string): Promise<void> {
      const number = ++requestNumber;
      const current = filters();
      console.log("[FilesStore] Loading files with filters:", current);
      store.setState({ loading: true, loadingMore: false, error: null });
      try {
        const answer = await fetchPage(token, 1, current, "Failed to load files: ");
        if (number !== requestNumber) return;
        store.setState({ files: answer.files, page: answer.pagination.page, totalPages: answer.pagination.totalPages, hasMore: answer.pagination.hasMore });
        console.log(`[FilesStore] Loaded ${answer.files.length} files, page 1/${answer.pagination.totalPages}`);
      } catch (error) {
        if (number !== requestNumber) return;
        console.error("[FilesStore] Load files error:", error);
        store.setState({ error: error instanceof Error ? error.message : String(error) });
      } finally {
        if (number === requestNumber) store.setState({ loading: false });
      }
    },
    async loadMore(token: string): Promise<void> {
      const state = store.getState();
      if (state.loadingMore || state.loading || !state.hasMore) return;
      const number = ++requestNumber;
      const page = state.page + 1;
      console.log("[FilesStore] Loading more files, page:", page);
      store.setState({ loadingMore: true });
      try {
        const answer = await fetchPage(token, page, filters(), "Failed to load more files: ");
        if (number !== requestNumber) return;
        store.setState((s) => ({
          files: appendPage(s.files, answer.files),
          page: answer.pagination.page,
          totalPages: answer.pagination.totalPages,
          hasMore: answer.pagination.hasMore,
        }));
        console.log(`[FilesStore] Loaded ${answer.files.length} more files, page ${answer.pagination.page}/${answer.pagination.totalPages}`);
      } catch (error) {
        if (number !== requestNumber) return;
        console.error("[FilesStore] Load more files error:", error);
      } finally {
        if (number === requestNumber) store.setState({ loadingMore: false });
      }
    },
    setChannelFilter(channelId: string | null): void {
      console.log("[FilesStore] Setting channel filter:", channelId);
      store.setState({ channelId, page: 1 });
    },
    setFileTypeFilter(fileType: FileTypeFilter): void {
      console.log("[FilesStore] Setting file type filter:", fileType);
      store.setState({ fileType, page: 1 });
    },
    setSearchQuery(searchQuery: string): void {
      console.log("[FilesStore] Setting search query:", searchQuery);
      store.setState({ searchQuery, page: 1 });
    },
  };
}

export type FilesStore = ReturnType<typeof createFilesStore>;

/** The application's one files store. */
export const filesStore: FilesStore = createFilesStore();
