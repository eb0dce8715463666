/**
 * Bridge core: sends a named command with a record of arguments to the desktop
 * host and resolves with its answer. The host injects `window.__CORVANE_HOST__`
 * before any page script runs; a refusal (no permission, failure inside a
 * service) arrives as a rejected promise carrying an Error with the host's text.
 */

export type CommandArgs = Record<string, unknown>;

interface HostBridge {
  invoke(command: string, args: CommandArgs): Promise<unknown>;
}

function hostBridge(): HostBridge | null {
  const candidate = (globalThis as { __CORVANE_HOST__?: unknown }).__CORVANE_HOST__;
  if (typeof candidate !== "object" || candidate === null) return null;
  const invoke = (candidate as { invoke?: unknown }).invoke;
  return typeof invoke === "function" ? (candidate as HostBridge) : null;
}

function toError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  if (typeof reason === "string") return new Error(reason);
  return new Error(String(reason));
}

export async function invoke<T = unknown>(command: string, args: CommandArgs = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new Error(`Not running inside the desktop host: cannot call ${command}`);
  try {
    return (await bridge.invoke(command, args)) as T;
  } catch (reason) {
    throw toError(reason);
  }
}

/** Scheme under which the host serves local files (only from its recorder folder). */
export const FILE_SCHEME = "corvane-file";

/**
 * The address at which the web view can fetch the local file `path` through
 * the host. The whole path is one percent-encoded segment, so no part of it
 * can be read as a separate path step or query by the page's URL handling.
 */
export function convertFileSrc(path: string): string {
  return `${FILE_SCHEME}://localhost/${encodeURIComponent(path)}`;
}
