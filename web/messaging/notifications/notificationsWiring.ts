import { isDesktopHost } from "../../api/host";
import { loadNative } from "../../api/native";
import { getRealtimeClient, type RealtimeClient } from "../../api/realtime";
import { SystemNotifications, type SystemNotificationEnv, type WebNotificationApi } from "./systemNotifications";

/** The host's page event for a click on one of its notifications. */
export const HOST_NOTIFICATION_EVENT = "corvane:notification";

export interface NotificationWiringOptions {
  /** Shows the conversation a clicked notification was about. */
  openChannel(channelId: string): void;
  realtime?: Pick<RealtimeClient, "setNotificationHandler">;
  env?: Partial<SystemNotificationEnv>;
}

function browserNotifications(): WebNotificationApi | null {
  return typeof Notification === "undefined" ? null : Notification;
}

/** Shows the service's notification events; run once with the workspace's wiring. */
export function installNotifications(options: NotificationWiringOptions): { requestNotificationPermission(): void } {
  const notifications = new SystemNotifications({
    isDesktopHost,
    loadBinding: () => loadNative("notification"),
    webNotifications: browserNotifications,
    hasFocus: () => document.hasFocus(),
    focusWindow: () => window.focus(),
    openChannel: options.openChannel,
    log: console,
    ...options.env,
  });
  const realtime = options.realtime ?? getRealtimeClient();
  realtime.setNotificationHandler((notification) => void notifications.show(notification));
  window.addEventListener(HOST_NOTIFICATION_EVENT, (event) => {
    notifications.handleHostEvent((event as CustomEvent<unknown>).detail);
  });
  return { requestNotificationPermission: () => void notifications.settlePermission() };
}
