import { useCallback, useRef, useState } from "react";
import { applyPatch, pendingUpload, readFileAsBase64, runUploads, uploadFile, UploadError, type PendingUpload } from "../api/uploads";
import { reportTasksUnauthorized, tasksApi } from "./tasksApi";
import type { CardDetailsController } from "./useCardDetails";

/**
 * Files chosen for a card: uploaded with the kind "task-card", then attached
 * one by one. A failed upload keeps its error on the file; the next run reuses
 * the uploads that finished, and a file leaves the list once it is attached.
 */
export function useCardUploads(token: string, cardId: string, controller: Pick<CardDetailsController, "change">) {
  const [pending, setPending] = useState<PendingUpload[]>([]);
  const [uploading, setUploading] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const pendingRef = useRef(pending);
  const running = useRef(false);

  const update = useCallback((change: (list: PendingUpload[]) => PendingUpload[]) => {
    pendingRef.current = change(pendingRef.current);
    setPending(pendingRef.current);
  }, []);

  const choose = useCallback(
    (files: Iterable<File>) => update((list) => [...list, ...Array.from(files, (file) => pendingUpload(file))]),
    [update],
  );

  const remove = useCallback(
    (id: string) => {
      if (!running.current) update((list) => list.filter((entry) => entry.id !== id));
    },
    [update],
  );

  const upload = useCallback(async () => {
    if (running.current || pendingRef.current.length === 0) return;
    running.current = true;
    setUploading(true);
    setFailure(null);
    try {
      await runUploads(pendingRef.current, {
        token,
        target: { type: "task-card", id: cardId },
        request: uploadFile,
        readBase64: readFileAsBase64,
        onChange: (id, patch) => update((list) => applyPatch(list, id, patch)),
      });
      for (const entry of pendingRef.current) {
        const attachment = entry.attachment;
        if (entry.status !== "success" || !attachment) continue;
        // A refused attach keeps this file and the ones after it for another try.
        if (!(await controller.change(() => tasksApi.attachFile(token, cardId, attachment.id)))) break;
        update((list) => list.filter((item) => item.id !== entry.id));
      }
    } catch (error) {
      if (error instanceof UploadError && error.status === 401) reportTasksUnauthorized();
      setFailure(error instanceof Error && error.message ? error.message : "Upload failed");
    } finally {
      running.current = false;
      setUploading(false);
    }
  }, [token, cardId, controller, update]);

  return { pending, uploading, failure, choose, remove, upload };
}
