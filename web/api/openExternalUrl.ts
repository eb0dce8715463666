import { isDesktopHost } from "./host";
import { loadNative } from "./native";

/** Opens an address outside the interface: the default browser in the host, a new window elsewhere. */
export async function openExternalUrl(url: string): Promise<void> {
  if (isDesktopHost()) {
    try {
      const opener = await loadNative("opener");
      await opener.openUrl(url);
      return;
    } catch (error) {
      console.error("[openExternalUrl] Opening through the host failed:", error);
    }
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
