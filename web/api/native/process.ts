/** Process binding: the host ends, and for a restart starts again. */
import { invoke } from "../bridge/core";

export async function relaunch(): Promise<void> {
  await invoke("plugin:process|restart");
}

export async function exit(code = 0): Promise<void> {
  await invoke("plugin:process|exit", { code });
}
