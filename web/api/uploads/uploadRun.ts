// One upload run over a list of pending files: in list order, one at a time,
// files already uploaded are not sent again, and the first failure ends the
// run. Pure apart from the request and the file reader it is given.
import type { UploadBody, UploadedAttachment, UploadRequest, UploadTarget } from "./uploadRequest";

export type PendingStatus = "idle" | "uploading" | "success" | "error";

export interface PendingUpload {
  id: string;
  file: Blob;
  name: string;
  size: number;
  status: PendingStatus;
  error?: string;
  attachment?: UploadedAttachment;
}

export type PendingPatch = Pick<PendingUpload, "status"> & Partial<Pick<PendingUpload, "error" | "attachment">>;

export interface UploadRunOptions {
  token: string | null | undefined;
  target: UploadTarget;
  request: UploadRequest;
  /** The file's bytes as Base64 (see readFileAsBase64). */
  readBase64(file: Blob): Promise<string>;
  /** Told of every status change, so the list can show it. */
  onChange(id: string, patch: PendingPatch): void;
  /** Turns a file into the one to send (HEIC photos go out as JPEG); a rejection fails that file. */
  prepareFile?(file: File): Promise<File>;
}

export const MISSING_TOKEN = "Missing access token for uploads";
const DEFAULT_FAILURE = "Upload failed";

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : DEFAULT_FAILURE;
}

/** A new pending entry for a chosen file. */
export function pendingUpload(file: File, id: string = crypto.randomUUID()): PendingUpload {
  return { id, file, name: file.name, size: file.size, status: "idle" };
}

/** Applies a status change to the list (new list, entries replaced, never changed in place). */
export function applyPatch(list: readonly PendingUpload[], id: string, patch: PendingPatch): PendingUpload[] {
  return list.map((entry) => {
    if (entry.id !== id) return entry;
    const next: PendingUpload = { ...entry, ...patch };
    if (patch.status !== "error") delete next.error;
    return next;
  });
}

/**
 * Uploads every file not yet uploaded. Resolves with the attachment records in
 * list order; rejects with the first failure (that file marked "error").
 */
export async function runUploads(files: readonly PendingUpload[], options: UploadRunOptions): Promise<UploadedAttachment[]> {
  const { token, target, request, readBase64, onChange, prepareFile } = options;
  if (!token) throw new Error(MISSING_TOKEN);
  const attachments: UploadedAttachment[] = [];
  for (const entry of files) {
    if (entry.status === "success" && entry.attachment) {
      attachments.push(entry.attachment);
      continue;
    }
    onChange(entry.id, { status: "uploading" });
    try {
      const prepared = prepareFile && entry.file instanceof File ? await prepareFile(entry.file) : null;
      const file = prepared ?? entry.file;
      const body: UploadBody = {
        targetType: target.type,
        targetId: target.id,
        fileName: prepared ? prepared.name : entry.name,
        contentType: file.type || "application/octet-stream",
        fileData: await readBase64(file),
      };
      const attachment = await request(token, body);
      onChange(entry.id, { status: "success", attachment });
      attachments.push(attachment);
    } catch (failure) {
      const message = messageOf(failure);
      onChange(entry.id, { status: "error", error: message });
      throw failure instanceof Error && failure.message ? failure : new Error(message);
    }
  }
  return attachments;
}
