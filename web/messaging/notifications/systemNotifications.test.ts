import { describe, expect, it, vi } from "vitest";
import {
  SystemNotifications,
  type HostNotificationBinding,
  type SystemNotificationEnv,
  type WebNotificationApi,
} from "./systemNotifications";

const NOTICE = { title: "Ada Lovelace", body: "Lunch?", channelId: "dm-1" };

function hostBinding(granted: boolean, answer = "denied") {
  return {
    isPermissionGranted: vi.fn(async () => granted),
    requestPermission: vi.fn(async () => answer),
    sendNotification: vi.fn(async (_options: Parameters<HostNotificationBinding["sendNotification"]>[0]) => {}),
  };
}

function webApi(permission: NotificationPermission, answer: NotificationPermission = permission) {
  const shown: { title: string; options?: NotificationOptions; onclick: ((event: Event) => unknown) | null }[] = [];
  const api = class {
    static permission: NotificationPermission = permission;
    static requestPermission = vi.fn(async () => {
      api.permission = answer;
      return answer;
    });
    onclick: ((event: Event) => unknown) | null = null;
    constructor(title: string, options?: NotificationOptions) {
      shown.push(this as unknown as (typeof shown)[number]);
      Object.assign(this, { title, options });
    }
  };
  return { api: api as WebNotificationApi & typeof api, shown };
}

function setup(overrides: Partial<SystemNotificationEnv>) {
  const env: SystemNotificationEnv = {
    isDesktopHost: () => false,
    loadBinding: async () => hostBinding(true),
    webNotifications: () => null,
    hasFocus: () => false,
    focusWindow: vi.fn(),
    openChannel: vi.fn(),
    log: { warn: vi.fn() },
    ...overrides,
  };
  return { env, notifications: new SystemNotifications(env) };
}

describe("system notifications inside the host", () => {
  it.each([
    ["already granted", true, "denied", true, 0],
    ["granted when asked", false, "granted", true, 1],
    ["refused when asked", false, "denied", false, 1],
    ["left to a prompt", false, "prompt", false, 1],
  ])("settles permission once per run: %s", async (_name, granted, answer, expected, requests) => {
    const binding = hostBinding(granted, answer);
    const { notifications } = setup({ isDesktopHost: () => true, loadBinding: async () => binding });
    await expect(notifications.settlePermission()).resolves.toBe(expected);
    await notifications.show(NOTICE);
    await notifications.settlePermission();
    expect(binding.isPermissionGranted).toHaveBeenCalledTimes(1);
    expect(binding.requestPermission).toHaveBeenCalledTimes(requests);
    expect(binding.sendNotification.mock.calls).toEqual(
      expected ? [[{ title: "Ada Lovelace", body: "Lunch?", data: { channelId: "dm-1" } }]] : [],
    );
  });

  it("takes a binding that cannot load as a refusal, with a warning, and does not try again", async () => {
    const loadBinding = vi.fn(async (): Promise<HostNotificationBinding> => {
      throw new Error("chunk failed");
    });
    const { env, notifications } = setup({ isDesktopHost: () => true, loadBinding });
    await expect(notifications.settlePermission()).resolves.toBe(false);
    await notifications.show(NOTICE);
    expect(loadBinding).toHaveBeenCalledTimes(1);
    expect(env.log.warn).toHaveBeenCalledWith(expect.stringMatching(/^\[os-notifications\]/), expect.any(Error));
  });

  it("warns when sending fails", async () => {
    const binding = hostBinding(true);
    binding.sendNotification.mockRejectedValueOnce(new Error("no server"));
    const { env, notifications } = setup({ isDesktopHost: () => true, loadBinding: async () => binding });
    await notifications.show(NOTICE);
    expect(env.log.warn).toHaveBeenCalledWith(expect.stringMatching(/^\[os-notifications\]/), expect.any(Error));
  });

  it("opens the conversation named by the host's click event, and ignores other records", () => {
    const { env, notifications } = setup({ isDesktopHost: () => true });
    notifications.handleHostEvent({ action: "click", data: { channelId: "dm-1" } });
    notifications.handleHostEvent({ action: "close", data: { channelId: "c2" } });
    notifications.handleHostEvent({ action: "click", data: { channelId: 7 } });
    notifications.handleHostEvent("click");
    expect(vi.mocked(env.openChannel).mock.calls).toEqual([["dm-1"]]);
  });
});

describe("system notifications in a browser", () => {
  it.each([
    ["granted", "granted", "granted", 1, 0],
    ["asked once while undecided and granted", "default", "granted", 1, 1],
    ["asked once while undecided and left undecided", "default", "default", 0, 1],
    ["denied", "denied", "denied", 0, 0],
  ] as const)("shows the title and body when %s", async (_name, permission, answer, shownCount, asked) => {
    const web = webApi(permission, answer);
    const { notifications } = setup({ webNotifications: () => web.api });
    await notifications.show(NOTICE);
    await notifications.show(NOTICE);
    expect(web.api.requestPermission).toHaveBeenCalledTimes(asked);
    expect(web.shown).toHaveLength(shownCount * 2);
    if (shownCount) expect(web.shown[0]).toMatchObject({ title: "Ada Lovelace", options: { body: "Lunch?" } });
  });

  it("asks in advance once while undecided", async () => {
    const web = webApi("default");
    const { notifications } = setup({ webNotifications: () => web.api });
    await notifications.settlePermission();
    await notifications.settlePermission();
    expect(web.api.requestPermission).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["the window has focus", NOTICE, true],
    ["the title is empty", { ...NOTICE, title: "" }, false],
  ])("shows nothing when %s", async (_name, notice, focused) => {
    const web = webApi("granted");
    const binding = hostBinding(true);
    for (const inHost of [false, true]) {
      const { notifications } = setup({
        isDesktopHost: () => inHost,
        loadBinding: async () => binding,
        webNotifications: () => web.api,
        hasFocus: () => focused,
      });
      await notifications.show(notice);
    }
    expect(web.shown).toHaveLength(0);
    expect(binding.sendNotification).not.toHaveBeenCalled();
  });

  it("brings the window forward and opens the conversation on a click", async () => {
    const web = webApi("granted");
    const { env, notifications } = setup({ webNotifications: () => web.api });
    await notifications.show(NOTICE);
    web.shown[0]?.onclick?.(new Event("click"));
    expect(env.focusWindow).toHaveBeenCalledOnce();
    expect(env.openChannel).toHaveBeenCalledWith("dm-1");
  });
});
