import { createStore } from "zustand/vanilla";

export interface ViewerImage {
  url: string;
  name: string;
}

export interface ImageViewerState {
  images: readonly ViewerImage[];
  index: number;
  open: boolean;
}

const clamp = (index: number, count: number) => Math.min(Math.max(0, Math.trunc(index) || 0), Math.max(0, count - 1));

/** The one image viewer of the interface: any thumbnail opens it with its list. */
export const imageViewer = createStore<ImageViewerState>(() => ({ images: [], index: 0, open: false }));

export function openImageViewer(images: readonly ViewerImage[], startIndex: number): void {
  if (images.length === 0) return;
  imageViewer.setState({ images, index: clamp(startIndex, images.length), open: true });
}

export function closeImageViewer(): void {
  imageViewer.setState({ open: false });
}

export function showImage(index: number): void {
  const { images } = imageViewer.getState();
  imageViewer.setState({ index: clamp(index, images.length) });
}

/** Steps by one, staying at the ends. */
export function stepImage(by: -1 | 1): void {
  showImage(imageViewer.getState().index + by);
}
