// Session changes must reset state owned by modules that load later (the
// message store, the task store, the realtime client, the frame's dialogs).
// Those modules register here instead of being imported by the session code.

export type SessionHookName =
  | "resetMessageStore"
  | "resetTaskStore"
  | "resetCallState"
  | "disconnectRealtime"
  | "closeInvitationDialogs"
  | "closeFrameDialogs"
  | "clearThreadAndComposer";

type Hook = () => void;

const hooks = new Map<SessionHookName, Set<Hook>>();

export function registerSessionHook(name: SessionHookName, hook: Hook): () => void {
  let set = hooks.get(name);
  if (!set) {
    set = new Set();
    hooks.set(name, set);
  }
  set.add(hook);
  return () => {
    set.delete(hook);
  };
}

/** Runs every hook of the given names in order; one failing hook does not stop the others. */
export function runSessionHooks(...names: SessionHookName[]): void {
  for (const name of names) {
    for (const hook of [...(hooks.get(name) ?? [])]) {
      try {
        hook();
      } catch (error) {
        console.error(`[MainApp] Session hook ${name} failed:`, error);
      }
    }
  }
}
