/**
 * Loads the bindings to the host's native services on first use, once each.
 * Outside the desktop host nothing is loaded and every load fails.
 */
import { isDesktopHost } from "../host";

const loaders = {
  notification: () => import("./notification"),
  recorder: () => import("./recorder"),
  opener: () => import("./opener"),
  process: () => import("./process"),
  updater: () => import("./updater"),
};

export type NativeServiceName = keyof typeof loaders;
export type NativeBinding<K extends NativeServiceName> = Awaited<ReturnType<(typeof loaders)[K]>>;

const loaded = new Map<NativeServiceName, Promise<unknown>>();

export function loadNative<K extends NativeServiceName>(name: K): Promise<NativeBinding<K>> {
  if (!isDesktopHost()) {
    return Promise.reject(new Error(`Not running inside the desktop host: the ${name} service is not available`));
  }
  let pending = loaded.get(name);
  if (!pending) {
    pending = loaders[name]();
    // A failed load is not kept, so a later call may try again.
    pending.catch(() => loaded.delete(name));
    loaded.set(name, pending);
  }
  return pending as Promise<NativeBinding<K>>;
}
