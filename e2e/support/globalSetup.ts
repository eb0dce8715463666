import { startService, stopService } from "./service";

export default async function globalSetup(): Promise<() => Promise<void>> {
  await stopService();
  await startService({ fresh: true });
  return stopService;
}
