import { isDesktopHost } from "./host";

export type NativeOpener = (url: string) => Promise<void>;

let loadNativeOpener: (() => Promise<NativeOpener>) | null = null;

/** The host bindings register how to reach the native opener; loaded on first use. */
export function setNativeOpenerLoader(loader: (() => Promise<NativeOpener>) | null): void {
  loadNativeOpener = loader;
}

/** Opens an address outside the interface: the default browser in the host, a new window elsewhere. */
export async function openExternalUrl(url: string): Promise<void> {
  if (isDesktopHost() && loadNativeOpener) {
    try {
      const open = await loadNativeOpener();
      await open(url);
      return;
    } catch (error) {
      console.error("[openExternalUrl] Opening through the host failed:", error);
    }
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
