import { Button } from "../app/ui/Button";
import { Dialog } from "../app/ui/Dialog";
import { Spinner } from "../app/ui/Spinner";
import { connectionName, connectionRouteCount, type AppsViewController, type AppsViewState } from "./appsViewStore";
import type { ChannelLike } from "./routeGrouping";

interface Props {
  controller: AppsViewController;
  state: AppsViewState;
  channels: readonly ChannelLike[];
}

/** Confirms removing a connection; it cannot be closed while the removal runs. */
export function RemoveConnectionDialog({ controller, state, channels }: Props) {
  const connection = state.confirmRemoval;
  const removing = state.removingId !== null;
  const name = connection ? connectionName(connection) : "";
  return (
    <Dialog
      open={connection !== null}
      onOpenChange={(open) => {
        if (!open && !removing) controller.askRemoveConnection(null);
      }}
      title={`Remove ${name}?`}
      description={
        connection
          ? `This removes the private connection, its tokens, and ${connectionRouteCount(connection, channels)}. Messages already posted in channels will stay visible.`
          : undefined
      }
    >
      <div className="flex justify-end gap-2">
        <Button variant="secondary" disabled={removing} onClick={() => controller.askRemoveConnection(null)}>
          Cancel
        </Button>
        <Button variant="danger" disabled={removing} onClick={() => void controller.confirmRemoveConnection()}>
          {removing ? <Spinner /> : null}
          Remove connection
        </Button>
      </div>
    </Dialog>
  );
}
