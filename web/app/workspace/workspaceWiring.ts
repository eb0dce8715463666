import { wireSessionToRealtime } from "../sessionWiring";
import { navigateToChannel } from "../../messaging/messageJump";
import { installMessaging } from "../../messaging/messagingWiring";
import { installNotifications } from "../../messaging/notifications/notificationsWiring";
import { installMessageOperations } from "../../messaging/operations/operationsInstance";
import { installTasks } from "../../tasks/tasksWiring";
import { installWorkspaceIntegrations, missingWorkspaceIntegrations, workspaceIntegrations } from "./integrations";
import { workspaceActions } from "./workspaceStore";

let installed = false;

/**
 * Connects the stores behind the workspace (messages, message operations, tasks) with the
 * socket, the session and the frame. It travels with the workspace's own chunk, so the
 * sign-in screen never loads them; the route runs it before the frame first draws, and
 * only once however often the workspace is entered.
 */
export function installWorkspaceWiring(): void {
  if (installed) return;
  installed = true;
  // The socket is only ever opened by the workspace, so its session handlers start with it.
  wireSessionToRealtime();
  installWorkspaceIntegrations(installMessaging({ onReadUpTo: (channelId, seq) => workspaceActions.raiseReadMark(channelId, seq) }));
  installWorkspaceIntegrations(installTasks());
  installWorkspaceIntegrations(installMessageOperations());
  installWorkspaceIntegrations(
    installNotifications({
      // A click opens the conversation the way a link does, over any open thread.
      openChannel: (channelId) => {
        workspaceIntegrations.closeThread();
        workspaceIntegrations.navigateToChannel(channelId);
      },
    }),
  );
  installWorkspaceIntegrations({ navigateToChannel });
  const notInstalled = missingWorkspaceIntegrations();
  if (notInstalled.length > 0) console.error("[MainApp] Workspace integrations never installed:", notInstalled.join(", "));
}
