/** Notification service binding: permission and system notifications. */
import { invoke } from "../bridge/core";

export type PermissionAnswer = "granted" | "denied" | "prompt" | "prompt-with-rationale";

function webPermission(): NotificationPermission | null {
  return typeof Notification === "undefined" ? null : Notification.permission;
}

/** A settled web view permission answers without asking the host. */
export async function isPermissionGranted(): Promise<boolean> {
  const settled = webPermission();
  if (settled === "granted" || settled === "denied") return settled === "granted";
  return (await invoke<boolean>("plugin:notification|is_permission_granted")) === true;
}

export async function requestPermission(): Promise<PermissionAnswer> {
  return invoke<PermissionAnswer>("plugin:notification|request_permission");
}

/** `data` comes back with the host's click event for this notification. */
export async function sendNotification(options: {
  title: string;
  body?: string;
  data?: { [key: string]: string };
}): Promise<void> {
  const args = { title: options.title, body: options.body ?? "", ...(options.data ? { data: options.data } : {}) };
  await invoke("plugin:notification|notify", args);
}
