import * as Dialog from "@radix-ui/react-dialog";
import { Pause, Play, Trash2, X } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { convertFileSrc } from "../../api/bridge/core";
import { isDesktopHost } from "../../api/host";
import { loadNative } from "../../api/native";
import { browserRecorder, hostRecorder, type MediaRecorderLike, type VoiceRecorder } from "./recorders";
import { elapsedLabel, VoiceSession } from "./voiceSession";

function defaultRecorder(): VoiceRecorder {
  if (isDesktopHost()) {
    return hostRecorder({ binding: () => loadNative("recorder"), convertFileSrc, fetch: (url) => fetch(url), now: Date.now });
  }
  return browserRecorder({
    getUserMedia: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
    isTypeSupported: (type) => typeof MediaRecorder !== "undefined" && MediaRecorder.isTypeSupported(type),
    createRecorder: (stream, mimeType) => new MediaRecorder(stream as MediaStream, { mimeType }) as unknown as MediaRecorderLike,
    now: Date.now,
  });
}

export interface VoiceRecorderDialogProps {
  /** A finished recording for the composer's pending files. */
  onRecorded(file: File): void;
  onClose(): void;
  recorder?: VoiceRecorder;
}

/** Opens recording at once; "Send" hands the file over, closing or clicking outside discards it. */
export default function VoiceRecorderDialog({ onRecorded, onClose, recorder }: VoiceRecorderDialogProps) {
  const [session] = useState(() => new VoiceSession(recorder ?? defaultRecorder()));
  const { status, error, elapsed, busy } = useStore(session.state);
  useEffect(() => {
    void session.start();
    return () => void session.cancel();
  }, [session]);

  const close = () => {
    void session.cancel();
    onClose();
  };
  const send = async () => {
    const file = await session.finish();
    if (!file) return;
    onRecorded(file);
    onClose();
  };
  const title = status === "recording" ? "Recording..." : status === "paused" ? "Paused" : "Voice Message";
  const hint = status === "recording" ? "Click pause to pause recording" : status === "paused" ? "Click play to resume recording" : "Click send to add voice message";

  return (
    <Dialog.Root open onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Content className="fixed left-1/2 top-1/2 z-50 w-80 -translate-x-1/2 -translate-y-1/2 rounded-xl border border-hair bg-surface p-5 shadow-popover">
          <div className="flex items-center justify-between">
            <Dialog.Title className="text-sm font-semibold text-ink">{title}</Dialog.Title>
            <Dialog.Close aria-label="Close" className="rounded-md p-1 text-ink-muted hover:bg-surface-sunken">
              <X className="size-4" strokeWidth={1.75} />
            </Dialog.Close>
          </div>
          <Dialog.Description className="sr-only">Record a voice message</Dialog.Description>
          {error && <p role="alert" className="mt-3 text-sm text-danger">{error}</p>}
          <div aria-hidden="true" className="mt-4 flex h-8 items-end justify-center gap-1">
            {[0, 1, 2, 3, 4].map((bar) => (
              <span
                key={bar}
                className={status === "recording" ? "w-1.5 animate-pulse rounded bg-accent" : "w-1.5 rounded bg-hair-strong"}
                style={{ height: `${40 + ((bar * 23) % 60)}%`, animationDelay: `${bar * 120}ms` }}
              />
            ))}
          </div>
          <p className="mt-2 text-center font-mono text-lg text-ink" aria-label="Elapsed time">{elapsedLabel(elapsed)}</p>
          <div className="mt-4 flex items-center justify-center gap-2">
            {(status === "recording" || status === "paused") && (
              <button
                type="button"
                aria-label={status === "paused" ? "Resume recording" : "Pause recording"}
                title={status === "paused" ? "Resume recording" : "Pause recording"}
                onClick={() => (status === "paused" ? session.resume() : session.pause())}
                className="rounded-full border border-hair p-2 text-ink hover:bg-surface-sunken"
              >
                {status === "paused" ? <Play className="size-4" strokeWidth={1.75} /> : <Pause className="size-4" strokeWidth={1.75} />}
              </button>
            )}
            <button type="button" aria-label="Discard recording" title="Discard recording" onClick={close} className="rounded-full border border-hair p-2 text-ink hover:bg-surface-sunken">
              <Trash2 className="size-4" strokeWidth={1.75} />
            </button>
            <button
              type="button"
              onClick={() => void send()}
              disabled={elapsed === 0 || busy}
              className="rounded-md bg-accent px-3 py-1.5 text-sm font-medium text-ink-inverse hover:bg-accent-hover disabled:opacity-50"
            >
              Send
            </button>
          </div>
          <p className="mt-3 text-center text-xs text-ink-subtle">{hint}</p>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
