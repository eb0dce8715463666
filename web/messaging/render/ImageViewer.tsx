import * as Dialog from "@radix-ui/react-dialog";
import { ChevronLeft, ChevronRight, X } from "lucide-react";
import type { KeyboardEvent } from "react";
import { useStore } from "zustand";
import { cn } from "../../app/ui/cn";
import { closeImageViewer, imageViewer, showImage, stepImage } from "./imageViewerStore";

/** The full-window image viewer; Radix locks the page's scrolling and closes on Escape. */
export default function ImageViewer() {
  const { images, index, open } = useStore(imageViewer);
  const image = images[index];
  const many = images.length > 1;
  const handleKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowLeft") stepImage(-1);
    else if (event.key === "ArrowRight") stepImage(1);
    else return;
    event.preventDefault();
  };
  return (
    <Dialog.Root open={open && !!image} onOpenChange={(next) => !next && closeImageViewer()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/85 animate-viewer" />
        <Dialog.Content
          aria-describedby={undefined}
          onKeyDown={handleKeyDown}
          onClick={(event) => event.target === event.currentTarget && closeImageViewer()}
          className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-4 p-8 outline-none animate-viewer"
          data-testid="image-viewer"
        >
          <Dialog.Title className="sr-only">{image?.name ?? "Image"}</Dialog.Title>
          <Dialog.Close aria-label="Close image viewer" className="absolute right-4 top-4 rounded-full bg-white/10 p-2 text-white hover:bg-white/20">
            <X className="size-5" strokeWidth={1.75} />
          </Dialog.Close>
          {many && (
            <button
              type="button"
              aria-label="Previous image"
              disabled={index === 0}
              onClick={() => stepImage(-1)}
              className="absolute left-4 top-1/2 -translate-y-1/2 rounded-full bg-white/10 p-2 text-white hover:bg-white/20 disabled:opacity-30"
            >
              <ChevronLeft className="size-6" strokeWidth={1.75} />
            </button>
          )}
          {image && <img src={image.url} alt={image.name} className="max-h-[80vh] max-w-[90vw] rounded-md object-contain" />}
          {many && (
            <button
              type="button"
              aria-label="Next image"
              disabled={index === images.length - 1}
              onClick={() => stepImage(1)}
              className="absolute right-4 top-1/2 -translate-y-1/2 rounded-full bg-white/10 p-2 text-white hover:bg-white/20 disabled:opacity-30"
            >
              <ChevronRight className="size-6" strokeWidth={1.75} />
            </button>
          )}
          <div className="flex flex-col items-center gap-2 text-sm text-white">
            <span>{image?.name}</span>
            {many && (
              <span data-testid="image-position">
                {index + 1} of {images.length}
              </span>
            )}
            {many && (
              <div className="flex gap-1.5">
                {images.map((_, dot) => (
                  <button
                    key={dot}
                    type="button"
                    aria-label={`Open image ${dot + 1}`}
                    aria-current={dot === index || undefined}
                    onClick={() => showImage(dot)}
                    className={cn("size-2 rounded-full", dot === index ? "bg-white" : "bg-white/40 hover:bg-white/70")}
                  />
                ))}
              </div>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
