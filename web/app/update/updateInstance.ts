/** The page's one update notice and its start-up check, wired to the update store. */
import { isDesktopHost } from "../../api/host";
import { appUpdateStore } from "./appUpdateStore";
import { createStartupCheck } from "./startupCheck";
import { UpdateNoticeController } from "./updateNotice";

export const updateNotice = new UpdateNoticeController(appUpdateStore.state);
updateNotice.connect();

export const startupUpdateCheck = createStartupCheck({
  isDesktopHost,
  check: () => appUpdateStore.checkForUpdate(),
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  log: (...values) => console.log(...values),
});
