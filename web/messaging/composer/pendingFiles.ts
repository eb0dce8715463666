// The composer's attachment list. Each entry holds a local preview URL, which
// is released when the entry leaves the list, the list is cleared, or the
// composer goes away. React-free; the composer reads it through useStore.
import { createStore, type StoreApi } from "zustand/vanilla";
import { applyPatch, pendingUpload, runUploads, type PendingPatch, type PendingUpload, type UploadRequest, type UploadTarget } from "../../api/uploads";
import type { UploadedAttachment } from "../../api/uploads";

export interface PendingFile extends PendingUpload {
  previewUrl: string;
}

export interface PendingFilesState {
  files: PendingFile[];
  uploading: boolean;
}

export interface ObjectUrls {
  create(file: Blob): string;
  revoke(url: string): void;
}

const browserUrls: ObjectUrls = {
  create: (file) => URL.createObjectURL(file),
  revoke: (url) => URL.revokeObjectURL(url),
};

export interface UploadDeps {
  token: string | null;
  target: UploadTarget;
  request: UploadRequest;
  readBase64(file: Blob): Promise<string>;
  /** Turns a chosen file into the one to send (HEIC photos become JPEG). */
  prepare?(file: File): Promise<File>;
}

export class PendingFiles {
  readonly state: StoreApi<PendingFilesState> = createStore<PendingFilesState>(() => ({ files: [], uploading: false }));

  constructor(
    private readonly urls: ObjectUrls = browserUrls,
    private readonly newId: () => string = () => crypto.randomUUID(),
  ) {}

  get files(): PendingFile[] {
    return this.state.getState().files;
  }

  add(chosen: readonly File[]): void {
    if (chosen.length === 0) return;
    const added = chosen.map((file) => ({ ...pendingUpload(file, this.newId()), previewUrl: this.urls.create(file) }));
    this.state.setState({ files: [...this.files, ...added] });
  }

  /** Drops one file; a file being uploaded stays. */
  remove(id: string): void {
    const entry = this.files.find((file) => file.id === id);
    if (!entry || entry.status === "uploading") return;
    this.urls.revoke(entry.previewUrl);
    this.state.setState({ files: this.files.filter((file) => file.id !== id) });
  }

  clear(): void {
    for (const file of this.files) this.urls.revoke(file.previewUrl);
    this.state.setState({ files: [], uploading: false });
  }

  /** Puts sent files back as already uploaded, so another send reuses them. */
  restore(entries: readonly PendingUpload[]): void {
    const back = entries.map((entry) => ({ ...entry, previewUrl: this.urls.create(entry.file) }));
    this.state.setState({ files: [...back, ...this.files] });
  }

  private patch(id: string, patch: PendingPatch): void {
    this.state.setState({ files: applyPatch(this.files, id, patch) as PendingFile[] });
  }

  /**
   * Uploads every file not yet uploaded, in list order. Resolves with the
   * attachment records; rejects with the first failure, that file marked.
   */
  async upload(deps: UploadDeps): Promise<UploadedAttachment[]> {
    this.state.setState({ uploading: true });
    try {
      return await runUploads(this.files, {
        token: deps.token,
        target: deps.target,
        request: async (token, body) => deps.request(token, body),
        readBase64: deps.readBase64,
        ...(deps.prepare ? { prepareFile: deps.prepare } : {}),
        onChange: (id, patch) => this.patch(id, patch),
      });
    } finally {
      this.state.setState({ uploading: false });
    }
  }
}
