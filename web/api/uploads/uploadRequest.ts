// POST "/upload" on the main API service: one file as Base64 for a
// conversation, a thread or a task card. No React here.
import { buildApiUrl } from "../buildUrl";
import { isRecord } from "../wireValues";

export type UploadTargetType = "channel" | "dm" | "thread" | "task-card";

export interface UploadTarget {
  type: UploadTargetType;
  /** The channel id (also for threads), or the card id. */
  id: string;
}

export interface UploadBody {
  targetType: UploadTargetType;
  targetId: string;
  fileName: string;
  contentType: string;
  /** The bytes in standard Base64, without a data-URL prefix. */
  fileData: string;
}

/** The attachment record of an uploaded file, as messages and cards carry it. */
export interface UploadedAttachment {
  id: string;
  key: string;
  url: string;
  name: string;
  size: number;
  contentType: string;
  bucket: string | null;
  uploadedBy: string | null;
  uploadedAt: string | number | null;
  transcodedUrl: string | null;
  transcodedContentType: string | null;
  transcodeStatus: string | null;
  transcodeError: string | null;
}

export class UploadError extends Error {
  override readonly name = "UploadError";
  /** The answer's status; null when no answer came. */
  readonly status: number | null;

  constructor(message: string, status: number | null) {
    super(message);
    this.status = status;
  }
}

export const UPLOAD_FAILED = "Failed to upload file";

export type UploadRequest = (token: string, body: UploadBody) => Promise<UploadedAttachment>;

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/** The answer's `file` as an attachment record; null when it is not one. */
export function attachmentFromFile(file: unknown): UploadedAttachment | null {
  if (!isRecord(file) || typeof file.id !== "string" || file.id === "") return null;
  const createdAt = file.createdAt;
  return {
    id: file.id,
    key: textOrNull(file.key) ?? "",
    url: textOrNull(file.url) ?? "",
    name: textOrNull(file.name) ?? "",
    size: typeof file.size === "number" && Number.isFinite(file.size) ? file.size : 0,
    contentType: textOrNull(file.contentType) ?? "application/octet-stream",
    bucket: textOrNull(file.bucket),
    uploadedBy: textOrNull(file.uploadedBy),
    uploadedAt: typeof createdAt === "string" || typeof createdAt === "number" ? createdAt : null,
    transcodedUrl: textOrNull(file.transcodedUrl),
    transcodedContentType: textOrNull(file.transcodedContentType),
    transcodeStatus: textOrNull(file.transcodeStatus),
    transcodeError: textOrNull(file.transcodeError),
  };
}

async function failureOf(response: Response): Promise<UploadError> {
  let payload: unknown;
  try {
    payload = await response.json();
  } catch {
    return new UploadError(UPLOAD_FAILED, response.status);
  }
  const error = isRecord(payload) && typeof payload.error === "string" && payload.error !== "" ? payload.error : null;
  return new UploadError(error ?? `Upload failed with status ${response.status}`, response.status);
}

/** Uploads one file; a refused upload raises UploadError with the text to show. */
export async function uploadFile(token: string, body: UploadBody): Promise<UploadedAttachment> {
  const response = await fetch(buildApiUrl("upload"), {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw await failureOf(response);
  let payload: unknown;
  try {
    payload = await response.json();
  } catch {
    throw new UploadError(UPLOAD_FAILED, response.status);
  }
  const attachment = isRecord(payload) ? attachmentFromFile(payload.file) : null;
  if (!attachment) throw new UploadError(UPLOAD_FAILED, response.status);
  return attachment;
}
