import { lazy, Suspense } from "react";
import { useStore } from "zustand";
import { imageViewer } from "./imageViewerStore";

const ImageViewer = lazy(() => import("./ImageViewer"));

/** Loads the viewer the first time an image is opened; after that it stays mounted to fade out. */
export function ImageViewerMount() {
  const used = useStore(imageViewer, (state) => state.open || state.images.length > 0);
  if (!used) return null;
  return (
    <Suspense fallback={null}>
      <ImageViewer />
    </Suspense>
  );
}
