import { format } from "date-fns";
import { Download, ExternalLink, Eye, File, FileAudio, FileVideo, Search, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { cdnBaseUrl } from "../api/config";
import { openExternalUrl } from "../api/openExternalUrl";
import { Button } from "../app/ui/Button";
import { openImageViewer } from "../messaging/render/imageViewerStore";
import { channelFilterInList, FILE_TYPES, formatFileSize, type FileTypeFilter } from "./fileRules";
import { filesStore as defaultStore, type FilesStore, type SharedFile } from "./filesStore";
import type { ChannelLike } from "./routeGrouping";
import { createDebouncer } from "./searchDebounce";

export interface FilesViewProps {
  token: string | null;
  channels: readonly ChannelLike[];
  navigateToChannel(channelId: string, messageId?: string): void;
  files?: FilesStore;
}

const SEARCH_DELAY_MS = 300;

function fileAddress(file: SharedFile): string {
  return file.url ?? `${cdnBaseUrl}/${file.key.split("/").map(encodeURIComponent).join("/")}`;
}

/** The files members shared in the workspace's conversations. */
export function FilesView({ token, channels, navigateToChannel, files = defaultStore }: FilesViewProps) {
  const state = useStore(files.store);
  const [search, setSearch] = useState(() => files.store.getState().searchQuery);
  const [debouncer] = useState(() => createDebouncer(SEARCH_DELAY_MS, (text) => files.setSearchQuery(text)));
  const listed = channels.filter((channel) => channel.is_dm !== true);

  // A filter for a channel of another workspace goes back to all channels.
  useEffect(() => {
    if (state.channelId !== null && channelFilterInList(state.channelId, channels) === null) files.setChannelFilter(null);
  }, [channels, state.channelId, files]);

  useEffect(() => {
    if (token) void files.load(token);
  }, [token, state.channelId, state.fileType, state.searchQuery, files]);

  useEffect(() => () => debouncer.cancel(), [debouncer]);

  const handleSearch = (text: string) => {
    setSearch(text);
    debouncer.schedule(text);
  };
  const clearSearch = () => {
    setSearch("");
    debouncer.flush("");
  };

  return (
    <div className="flex h-full min-h-0 flex-col overflow-y-auto p-6">
      <header className="mb-4 flex items-center gap-2">
        <h1 className="text-xl font-semibold">Files</h1>
        {state.files.length > 0 ? <span className="rounded bg-surface-sunken px-2 text-sm text-ink-muted">{state.files.length}</span> : null}
      </header>
      {state.loading ? (
        <div aria-label="Loading files" className="grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-4">
          {Array.from({ length: 8 }, (_, index) => (
            <div key={index} className="aspect-square animate-pulse rounded-lg bg-surface-sunken motion-reduce:animate-none" />
          ))}
        </div>
      ) : state.error ? (
        <div role="alert" className="rounded-md border border-danger/40 bg-danger/10 px-3 py-2 text-sm text-danger">
          Error: {state.error}
        </div>
      ) : (
        <>
          <div className="mb-4 flex flex-wrap items-center gap-2">
            <div className="relative flex-1">
              <Search aria-hidden="true" strokeWidth={1.75} className="absolute left-2 top-2.5 size-4 text-ink-muted" />
              <input
                type="search"
                value={search}
                onChange={(event) => handleSearch(event.target.value)}
                placeholder="Search files by name..."
                className="h-9 w-full rounded-md border border-hair bg-surface pl-8 pr-8 text-sm"
              />
              {search ? (
                <button type="button" aria-label="Clear search" onClick={clearSearch} className="absolute right-2 top-2.5">
                  <X aria-hidden="true" strokeWidth={1.75} className="size-4" />
                </button>
              ) : null}
            </div>
            <select
              aria-label="Channel"
              value={state.channelId ?? ""}
              onChange={(event) => files.setChannelFilter(event.target.value || null)}
              className="h-9 rounded-md border border-hair bg-surface px-2 text-sm"
            >
              <option value="">All channels</option>
              {listed.map((channel) => (
                <option key={channel.id} value={channel.id}>
                  #{channel.name}
                </option>
              ))}
            </select>
            <select
              aria-label="File type"
              value={state.fileType}
              onChange={(event) => files.setFileTypeFilter(event.target.value as FileTypeFilter)}
              className="h-9 rounded-md border border-hair bg-surface px-2 text-sm"
            >
              {FILE_TYPES.map((type) => (
                <option key={type.id} value={type.id}>
                  {type.label}
                </option>
              ))}
            </select>
          </div>
          {state.files.length === 0 ? (
            <div className="py-16 text-center">
              <p className="font-medium">No files found</p>
              <p className="text-sm text-ink-muted">Try adjusting your filters or upload some files to your channels</p>
            </div>
          ) : (
            <>
              <ul className="grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-4">
                {state.files.map((file) => (
                  <FileCard key={file.id} file={file} onPreview={(shown) => openImageViewer([{ url: fileAddress(shown), name: shown.name }], 0)} onOpenChannel={navigateToChannel} />
                ))}
              </ul>
              {state.hasMore ? (
                <Button variant="secondary" className="mx-auto mt-4" disabled={state.loadingMore} onClick={() => token && void files.loadMore(token)}>
                  {state.loadingMore ? "Loading..." : "Load More"}
                </Button>
              ) : null}
            </>
          )}
        </>
      )}
    </div>
  );
}

function FileCard({ file, onPreview, onOpenChannel }: { file: SharedFile; onPreview(file: SharedFile): void; onOpenChannel(channelId: string, messageId?: string): void }) {
  const isImage = file.content_type.startsWith("image/");
  const Icon = file.content_type.startsWith("video/") ? FileVideo : file.content_type.startsWith("audio/") ? FileAudio : File;
  const address = fileAddress(file);
  return (
    <li
      aria-label={file.name}
      data-file-id={file.id}
      className="group relative cursor-pointer overflow-hidden rounded-lg border border-hair bg-surface"
      onClick={() => onOpenChannel(file.channel_id, file.message_id ?? undefined)}
    >
      <div className="relative flex aspect-square items-center justify-center bg-surface-sunken">
        {isImage ? (
          <img src={address} alt={file.name} loading="lazy" className="size-full object-cover" />
        ) : (
          <Icon aria-hidden="true" strokeWidth={1.75} className="size-10 text-ink-muted" />
        )}
        <div className="absolute inset-0 hidden items-center justify-center gap-2 bg-black/40 group-hover:flex group-focus-within:flex">
          {isImage ? (
            <button type="button" aria-label="Preview image" title="Preview image" className="rounded bg-surface p-2" onClick={(event) => { event.stopPropagation(); onPreview(file); }}>
              <Eye aria-hidden="true" strokeWidth={1.75} className="size-4" />
            </button>
          ) : (
            <button type="button" aria-label="Open file" title="Open file" className="rounded bg-surface p-2" onClick={(event) => { event.stopPropagation(); void openExternalUrl(address); }}>
              <ExternalLink aria-hidden="true" strokeWidth={1.75} className="size-4" />
            </button>
          )}
          <a href={address} download={file.name} aria-label="Download file" title="Download file" className="rounded bg-surface p-2" onClick={(event) => event.stopPropagation()}>
            <Download aria-hidden="true" strokeWidth={1.75} className="size-4" />
          </a>
        </div>
      </div>
      <div className="p-2 text-sm">
        <p className="truncate font-medium" title={file.name}>
          {file.name}
        </p>
        <p className="text-xs text-ink-muted">
          {formatFileSize(file.size)} · #{file.channel_name ?? ""} · {format(new Date(file.uploaded_at), "MMM d")}
        </p>
        <p className="truncate text-xs text-ink-muted">by {file.uploader_name ?? "Unknown"}</p>
      </div>
    </li>
  );
}

export default FilesView;
