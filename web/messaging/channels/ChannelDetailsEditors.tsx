import { useState, type KeyboardEvent } from "react";
import type { Channel, ChannelChange } from "../../api/chat/channels";
import { failureMessage } from "../../api/request";
import { describeDecision, renameDecision } from "./channelLists";

export const SESSION_EXPIRED = "Your session expired. Please sign in again.";

export interface ChannelEditDeps {
  token: string | null;
  update(change: ChannelChange): Promise<void>;
  applied(change: Partial<Channel>): void;
}

const fieldClass = "w-full rounded-md border border-hair bg-surface-sunken px-2 text-sm text-ink outline-none focus:border-accent";
const buttonClass = "h-8 rounded-md px-3 text-sm font-medium disabled:pointer-events-none disabled:opacity-50";

function EditButtons({ saving, disabled, onSave, onCancel }: { saving: boolean; disabled: boolean; onSave(): void; onCancel(): void }) {
  return (
    <div className="mt-2 flex gap-2">
      <button type="button" disabled={disabled || saving} onClick={onSave} className={`${buttonClass} bg-accent text-ink-inverse hover:bg-accent-hover`}>
        {saving ? "Saving..." : "Save"}
      </button>
      <button type="button" disabled={saving} onClick={onCancel} className={`${buttonClass} text-ink-muted hover:bg-accent-soft`}>
        Cancel
      </button>
    </div>
  );
}

/**
 * Edit state of one channel field. A save the decision leaves alone just
 * closes the field; a failed one shows its error and puts the stored value
 * back in the draft.
 */
function useFieldEdit(current: string, decide: (draft: string) => ChannelChange | null, deps: ChannelEditDeps, failureText: string) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(current);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const save = async () => {
    const change = decide(draft);
    if (!change) {
      setEditing(false);
      return;
    }
    if (!deps.token) {
      setError(SESSION_EXPIRED);
      return;
    }
    setSaving(true);
    setError(null);
    try {
      await deps.update(change);
      deps.applied(change);
      setEditing(false);
    } catch (caught) {
      setError(failureMessage(caught, failureText));
      setDraft(current);
    } finally {
      setSaving(false);
    }
  };
  const start = () => {
    setDraft(current);
    setError(null);
    setEditing(true);
  };
  return { editing, draft, setDraft, saving, error, save, start, cancel: () => setEditing(false) };
}

/** The title of a channel; a click turns it into a name field. */
export function ChannelNameEditor({ channel, deps }: { channel: Channel; deps: ChannelEditDeps }) {
  const edit = useFieldEdit(
    channel.name,
    (draft) => {
      const decision = renameDecision(channel.name, draft);
      return decision.kind === "leave" ? null : { name: decision.name };
    },
    deps,
    "Failed to update name",
  );
  const { editing, draft, setDraft, saving, error, save } = edit;
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      edit.cancel();
    }
  };

  return (
    <div>
      {editing ? (
        <div>
          <input
            autoFocus
            aria-label="Channel name"
            maxLength={50}
            value={draft}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={onKeyDown}
            className={`${fieldClass} h-9`}
          />
          <EditButtons saving={saving} disabled={!draft.trim()} onSave={() => void save()} onCancel={edit.cancel} />
        </div>
      ) : (
        <button
          type="button"
          title="Click to edit"
          onClick={edit.start}
          className="max-w-full truncate text-left text-lg font-semibold text-ink hover:underline"
        >
          #{channel.name}
        </button>
      )}
      {error && <p role="alert" className="mt-1 text-sm text-danger">{error}</p>}
    </div>
  );
}

/** The description line; a click opens a three-row field. */
export function ChannelDescriptionEditor({ channel, deps }: { channel: Channel; deps: ChannelEditDeps }) {
  const current = channel.description ?? "";
  const edit = useFieldEdit(
    current,
    (draft) => {
      const decision = describeDecision(channel.description, draft);
      return decision.kind === "leave" ? null : { description: decision.description };
    },
    deps,
    "Failed to update description",
  );
  const { editing, draft, setDraft, saving, error, save } = edit;

  return (
    <div>
      {editing ? (
        <div>
          <textarea
            autoFocus
            rows={3}
            maxLength={200}
            aria-label="Channel description"
            placeholder="Add a description..."
            value={draft}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Escape") return;
              event.preventDefault();
              event.stopPropagation();
              edit.cancel();
            }}
            className={`${fieldClass} py-1.5`}
          />
          <EditButtons saving={saving} disabled={false} onSave={() => void save()} onCancel={edit.cancel} />
        </div>
      ) : (
        <button
          type="button"
          title="Click to edit"
          onClick={edit.start}
          className="max-w-full text-left text-sm text-ink-muted hover:text-ink"
        >
          {current ? current : <em>Add a description...</em>}
        </button>
      )}
      {error && <p role="alert" className="mt-1 text-sm text-danger">{error}</p>}
    </div>
  );
}
