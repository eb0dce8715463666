/** System notifications for the service's "notification" events, inside the desktop host or a browser. */

export interface IncomingNotification {
  title: string;
  body: string;
  /** The conversation a click opens; none when the event named none. */
  channelId: string | null;
}

/** The host's notification binding, as far as it is used here. */
export interface HostNotificationBinding {
  isPermissionGranted(): Promise<boolean>;
  requestPermission(): Promise<string>;
  sendNotification(options: { title: string; body: string; data?: { [key: string]: string } }): Promise<void>;
}

interface ShownWebNotification {
  onclick: ((event: Event) => unknown) | null;
}

/** The browser's Notification interface, as far as it is used here. */
export interface WebNotificationApi {
  readonly permission: NotificationPermission;
  requestPermission(): Promise<NotificationPermission>;
  new (title: string, options?: NotificationOptions): ShownWebNotification;
}

export interface SystemNotificationEnv {
  isDesktopHost(): boolean;
  loadBinding(): Promise<HostNotificationBinding>;
  /** None when the page has no Notification interface. */
  webNotifications(): WebNotificationApi | null;
  hasFocus(): boolean;
  focusWindow(): void;
  /** Shows the conversation a notification was about. */
  openChannel(channelId: string): void;
  log: Pick<Console, "warn">;
}

const PREFIX = "[os-notifications]";

/**
 * One per run of the interface: the permission answer it settles is kept for the rest of
 * the run, so a refusal is not asked again until the interface starts anew.
 */
export class SystemNotifications {
  private hostPermission: Promise<boolean> | null = null;
  private webAsked = false;

  constructor(private readonly env: SystemNotificationEnv) {}

  /** Settles permission ahead of the first notification (the workspace connected). */
  async settlePermission(): Promise<boolean> {
    if (this.env.isDesktopHost()) return this.hostGranted();
    const web = this.env.webNotifications();
    if (!web) return false;
    if (web.permission === "default") return this.askWebOnce(web);
    return web.permission === "granted";
  }

  async show(notification: IncomingNotification): Promise<void> {
    if (!notification.title || this.env.hasFocus()) return;
    if (this.env.isDesktopHost()) {
      await this.showInHost(notification);
      return;
    }
    const web = this.env.webNotifications();
    if (!web) return;
    const granted = web.permission === "granted" || (web.permission === "default" && (await this.askWebOnce(web)));
    if (!granted) return;
    const shown = new web(notification.title, { body: notification.body });
    const { channelId } = notification;
    shown.onclick = () => {
      this.env.focusWindow();
      if (channelId) this.env.openChannel(channelId);
    };
  }

  /** The host's "corvane:notification" page event: a click on one of our notifications. */
  handleHostEvent(detail: unknown): void {
    if (!isRecord(detail) || detail.action !== "click" || !isRecord(detail.data)) return;
    const channelId = detail.data.channelId;
    if (typeof channelId === "string" && channelId) this.env.openChannel(channelId);
  }

  private async showInHost(notification: IncomingNotification): Promise<void> {
    if (!(await this.hostGranted())) return;
    try {
      const binding = await this.env.loadBinding();
      const data = notification.channelId ? { channelId: notification.channelId } : undefined;
      await binding.sendNotification({ title: notification.title, body: notification.body, ...(data ? { data } : {}) });
    } catch (error) {
      this.env.log.warn(`${PREFIX} Failed to send notification:`, error);
    }
  }

  private hostGranted(): Promise<boolean> {
    this.hostPermission ??= this.askHost();
    return this.hostPermission;
  }

  private async askHost(): Promise<boolean> {
    try {
      const binding = await this.env.loadBinding();
      if (await binding.isPermissionGranted()) return true;
      return (await binding.requestPermission()) === "granted";
    } catch (error) {
      this.env.log.warn(`${PREFIX} Notification service unavailable:`, error);
      return false;
    }
  }

  private async askWebOnce(web: WebNotificationApi): Promise<boolean> {
    if (this.webAsked) return web.permission === "granted";
    this.webAsked = true;
    try {
      return (await web.requestPermission()) === "granted";
    } catch (error) {
      this.env.log.warn(`${PREFIX} Notification permission request failed:`, error);
      return false;
    }
  }
}

function isRecord(value: unknown): value is { [key: string]: unknown } {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
