// The seam to RealtimeKit: the only module that imports the kit. Everything is
// imported on first use, so neither the sign-in script nor the workspace's
// first screen carries any of it; the kit's component code comes from our own
// "rtk-…" assets.
import { createElement, lazy, type ComponentType } from "react";
import type { CallKind } from "./callTypes";

/** What the program uses of the kit's meeting object. */
export interface MeetingEmitter {
  roomJoined: boolean;
  on(event: "roomJoined", listener: () => void): unknown;
  on(event: "roomLeft", listener: (payload: { state?: string }) => void): unknown;
  off(event: "roomJoined", listener: () => void): unknown;
  off(event: "roomLeft", listener: (payload: { state?: string }) => void): unknown;
}

export interface Meeting {
  self: MeetingEmitter;
  leave(): Promise<unknown>;
}

export interface MeetingInitOptions {
  authToken: string;
  defaults: { audio: boolean; video: boolean };
}

let registration: "none" | "asked" | "done" = "none";

/** Called once at start; the components are defined when the kit first loads. */
export function registerComponents(): void {
  if (registration === "none") registration = "asked";
}

async function defineComponents(): Promise<void> {
  if (registration !== "asked") return;
  registration = "done";
  const loader = await import("@cloudflare/realtimekit-ui/loader");
  await loader.defineCustomElements();
}

/** Initialises the kit's client (loading its core the first time). */
export async function initMeeting(options: MeetingInitOptions): Promise<Meeting> {
  const { default: RealtimeKitClient } = await import("@cloudflare/realtimekit");
  const client = await RealtimeKitClient.init(options);
  return client as unknown as Meeting;
}

export function meetingDefaults(kind: CallKind): MeetingInitOptions["defaults"] {
  return { audio: true, video: kind === "video" };
}

export interface MeetingElementProps {
  meeting: Meeting;
  kind: CallKind;
}

/**
 * The kit's "rtk-meeting" inside its meeting context: filling the body, the setup screen
 * (with the camera) only for video calls, and never leaving by itself on unmount (the
 * session leaves, 500 ms later, so a remount keeps the room).
 */
export const MeetingElement: ComponentType<MeetingElementProps> = lazy(async () => {
  await defineComponents();
  const [react, ui] = await Promise.all([import("@cloudflare/realtimekit-react"), import("@cloudflare/realtimekit-react-ui")]);
  type KitMeeting = Parameters<typeof ui.RtkMeeting>[0]["meeting"];
  function KitMeeting({ meeting, kind }: MeetingElementProps) {
    const kitMeeting = meeting as unknown as KitMeeting;
    return createElement(react.RealtimeKitProvider, {
      value: kitMeeting as unknown as Parameters<typeof react.RealtimeKitProvider>[0]["value"],
      children: createElement(ui.RtkMeeting, { meeting: kitMeeting, mode: "fill", showSetupScreen: kind === "video", leaveOnUnmount: false }),
    });
  }
  return { default: KitMeeting };
});
