import type { SwitcherTarget } from "./switcher";
import { resultDestination, type PaletteEntry } from "./paletteEntries";

/** What the palette does to the workspace; the frame supplies each. */
export interface PaletteActions {
  selectChannel(channelId: string): void;
  /** Opens the channel and centres and lights the message. */
  navigateToChannel(channelId: string, messageId: string): void;
  showView(view: "home" | "activity" | "tasks" | "files"): void;
  showApps(): void;
  /** Opens the direct conversation with a member, starting it when there is none. */
  startDirectMessage(memberId: string): void;
  /** Opens a message's thread beside its channel once the message is shown. */
  openThread(channelId: string, parentMessageId: string): void;
  openPost(postId: string): void;
  /** Lists the messages matching the typed query. */
  searchMessages(): void;
}

function openTarget(target: SwitcherTarget, actions: PaletteActions): void {
  switch (target.kind) {
    case "channel":
    case "direct":
      actions.selectChannel(target.channelId);
      return;
    case "person":
      actions.startDirectMessage(target.memberId);
      return;
    case "view":
      if (target.view === "apps") actions.showApps();
      else actions.showView(target.view);
      return;
  }
}

/** Acts on a chosen entry; answers whether the palette closes after it. */
export function activateEntry(entry: PaletteEntry, actions: PaletteActions): "close" | "stay" {
  switch (entry.kind) {
    case "switch":
      openTarget(entry.item.target, actions);
      return "close";
    case "search":
      actions.searchMessages();
      return "stay";
    case "result": {
      const destination = resultDestination(entry.result);
      if (!destination) return "stay";
      switch (destination.kind) {
        case "message":
          actions.navigateToChannel(destination.channelId, destination.messageId);
          break;
        case "channel":
          actions.selectChannel(destination.channelId);
          break;
        case "thread":
          actions.navigateToChannel(destination.channelId, destination.parentMessageId);
          actions.openThread(destination.channelId, destination.parentMessageId);
          break;
        case "post":
          actions.openPost(destination.postId);
          break;
      }
      return "close";
    }
  }
}
