// What "Send" (or Enter) does in a composer, apart from React: the "/poll"
// command, the blank check, uploads first, then the hand-over to the send flow.
import type { PendingUpload, UploadedAttachment } from "../../api/uploads";
import { plainTextOf } from "../plainText";

export interface ComposerSubmit {
  /** The editor's HTML, or the held text when there is no editor. */
  html: string;
  held: string;
  setHeld(html: string): void;
  /** Files waiting to go out. */
  files(): readonly PendingUpload[];
  upload(): Promise<UploadedAttachment[]>;
  clearFiles(): void;
  restoreFiles(entries: readonly PendingUpload[]): void;
  /** Offered only where "/poll" is a command (the channel composer). */
  openPoll?(): void;
  clearComposer(): void;
  nudge?(): void;
  send(html: string, attachmentIds: string[], onUnsent: () => void): void;
  log?: Pick<Console, "error">;
}

export type SubmitOutcome = "poll" | "nothing" | "upload-failed" | "sent";

export async function submitComposer(input: ComposerSubmit): Promise<SubmitOutcome> {
  const { html } = input;
  if (html !== input.held) input.setHeld(html);
  const plain = plainTextOf(html);
  if (input.openPoll && plain === "/poll") {
    input.openPoll();
    input.clearComposer();
    return "poll";
  }
  const files = input.files();
  if (plain === "" && files.length === 0) return "nothing";
  input.nudge?.();
  let attachmentIds: string[] = [];
  let sentFiles: readonly PendingUpload[] = [];
  if (files.length > 0) {
    try {
      const attachments = await input.upload();
      attachmentIds = attachments.map((attachment) => attachment.id);
    } catch (error) {
      (input.log ?? console).error("Failed to upload files:", error);
      return "upload-failed";
    }
    // Kept as uploaded entries, so a refused send can put them back without uploading again.
    sentFiles = input.files().filter((entry) => entry.status === "success" && entry.attachment);
    input.clearFiles();
  }
  input.send(html, attachmentIds, () => {
    input.setHeld(html);
    if (sentFiles.length > 0) input.restoreFiles(sentFiles);
  });
  return "sent";
}
