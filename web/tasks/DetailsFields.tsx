import * as Popover from "@radix-ui/react-popover";
import { Calendar, Check, CircleUser, Loader2 } from "lucide-react";
import { useState } from "react";
import { DayPicker } from "react-day-picker";
import { startOfDay } from "date-fns";
import { cn } from "../app/ui/cn";
import { sanitizeMessageHtml } from "../messaging/sanitizeMessageHtml";
import { htmlToPlain, normaliseDescription, plainToHtml, sameDescription } from "./detailsText";
import { listChoicePosition } from "./positions";
import { displayName, formatShortDate, initials, isOverdue, type Person } from "./roster";
import { taskStore } from "./taskStore";
import type { TaskCard, TaskList } from "./taskTypes";

interface FieldProps {
  token: string;
  card: TaskCard;
}

function matches(person: Person, query: string): boolean {
  const q = query.trim().toLowerCase();
  return !q || displayName(person).toLowerCase().includes(q) || (person.email ?? "").toLowerCase().includes(q);
}

export function AssigneeField({ token, card, roster, currentUserId }: FieldProps & { roster: readonly Person[]; currentUserId: string | null }) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const assignee = card.assigneeId ? roster.find((person) => person.id === card.assigneeId) : null;
  const choose = (userId: string | null) => {
    setOpen(false);
    if (userId === card.assigneeId) return;
    void taskStore.updateCard(token, card.id, { assigneeId: userId });
  };
  const found = roster.filter((person) => matches(person, query));
  return (
    <div>
      <h3 className="mb-1 text-xs font-semibold text-ink-muted">Assignee</h3>
      <Popover.Root open={open} onOpenChange={(next) => { setOpen(next); setQuery(""); }}>
        <Popover.Trigger asChild>
          <button type="button" className="inline-flex h-9 items-center gap-2 rounded-md border border-hair px-2.5 text-sm hover:bg-accent-soft">
            {card.assigneeId ? (
              <>
                <span className="inline-flex size-6 items-center justify-center rounded-full bg-accent-soft text-[10px] font-semibold">{assignee ? initials(assignee) : "?"}</span>
                {assignee ? displayName(assignee) : "Former member"}
              </>
            ) : (
              <>
                <CircleUser className="size-5 text-ink-subtle" strokeWidth={1.75} /> Unassigned
              </>
            )}
          </button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content align="start" className="z-[60] w-64 rounded-lg border border-hair bg-surface p-2 text-sm shadow-popover">
            <input autoFocus placeholder="Search members…" aria-label="Search members" value={query} onChange={(event) => setQuery(event.target.value)} className="mb-2 h-8 w-full rounded border border-hair bg-surface px-2 outline-none" />
            <ul className="max-h-64 overflow-y-auto" role="listbox">
              {card.assigneeId && (
                <li>
                  <button type="button" onClick={() => choose(null)} className="w-full rounded px-2 py-1.5 text-left hover:bg-accent-soft">
                    Unassign
                  </button>
                </li>
              )}
              {found.map((person) => (
                <li key={person.id}>
                  <button type="button" role="option" aria-selected={person.id === card.assigneeId} onClick={() => choose(person.id)} className="flex w-full items-center gap-2 rounded px-2 py-1.5 text-left hover:bg-accent-soft">
                    <span className="inline-flex size-6 items-center justify-center rounded-full bg-accent-soft text-[10px] font-semibold">{initials(person)}</span>
                    <span className="flex-1 truncate">
                      {displayName(person)}
                      {person.id === currentUserId && " (you)"}
                    </span>
                    {person.id === card.assigneeId && <Check className="size-4" strokeWidth={1.75} />}
                  </button>
                </li>
              ))}
              {found.length === 0 && <li className="px-2 py-1.5 text-ink-muted">No members found.</li>}
            </ul>
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
    </div>
  );
}

export function DueDateField({ token, card }: FieldProps) {
  const [open, setOpen] = useState(false);
  const set = (dueDate: number | null) => {
    setOpen(false);
    if (dueDate === card.dueDate) return;
    void taskStore.updateCard(token, card.id, { dueDate });
  };
  return (
    <div>
      <h3 className="mb-1 text-xs font-semibold text-ink-muted">Due date</h3>
      <Popover.Root open={open} onOpenChange={setOpen}>
        <Popover.Trigger asChild>
          <button type="button" className={cn("inline-flex h-9 items-center gap-2 rounded-md border border-hair px-2.5 text-sm hover:bg-accent-soft", card.dueDate !== null && isOverdue(card.dueDate) && "text-danger")}>
            <Calendar className="size-4" strokeWidth={1.75} />
            {card.dueDate !== null ? formatShortDate(card.dueDate) : "Set due date"}
          </button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content align="start" className="z-[60] rounded-lg border border-hair bg-surface p-2 text-sm shadow-popover">
            <DayPicker
              mode="single"
              selected={card.dueDate !== null ? new Date(card.dueDate) : undefined}
              defaultMonth={card.dueDate !== null ? new Date(card.dueDate) : undefined}
              onSelect={(day) => set(day ? startOfDay(day).getTime() : null)}
            />
            {card.dueDate !== null && (
              <button type="button" onClick={() => set(null)} className="mt-1 h-8 w-full rounded-md border border-hair hover:bg-accent-soft">
                Clear due date
              </button>
            )}
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
    </div>
  );
}

export function ListField({ token, card, lists }: FieldProps & { lists: readonly TaskList[] }) {
  return (
    <div>
      <h3 className="mb-1 text-xs font-semibold text-ink-muted">List</h3>
      <select
        aria-label="List"
        value={lists.some((list) => list.id === card.listId) ? card.listId : ""}
        onChange={(event) => {
          const state = taskStore.state;
          const position = listChoicePosition(card, event.target.value, state.cardIdsByList[event.target.value] ?? [], state.cards);
          if (position !== null) void taskStore.moveCard(token, card.id, event.target.value, position);
        }}
        className="h-9 rounded-md border border-hair bg-surface px-2 text-sm"
      >
        <option value="" disabled>
          Select list
        </option>
        {lists.map((list) => (
          <option key={list.id} value={list.id}>
            {list.name}
          </option>
        ))}
      </select>
    </div>
  );
}

export function RichText({ html, className }: { html: string; className?: string }) {
  return <div className={cn("prose-sm break-words [&_p]:min-h-[1em]", className)} dangerouslySetInnerHTML={{ __html: sanitizeMessageHtml(html) }} />;
}

export function DescriptionField({ token, card }: FieldProps) {
  const stored = card.description;
  const [editing, setEditing] = useState(!stored);
  const [draft, setDraft] = useState(htmlToPlain(stored));
  const [saving, setSaving] = useState(false);
  const [seen, setSeen] = useState(stored);
  // Another member changed the description: show theirs, unless a save of ours is running.
  if (!saving && stored !== seen) {
    setSeen(stored);
    setDraft(htmlToPlain(stored));
    setEditing(!stored);
  }
  const save = async () => {
    const next = normaliseDescription(plainToHtml(draft));
    if (sameDescription(next, stored)) {
      setEditing(false);
      return;
    }
    setSaving(true);
    const ok = await taskStore.updateCard(token, card.id, { description: next });
    setSeen(taskStore.state.cards[card.id]?.description ?? next);
    setSaving(false);
    // A failed save keeps the text so nothing typed is lost.
    if (ok) setEditing(!next);
  };
  return (
    <section className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <h3 className="text-sm font-semibold">Description</h3>
        {!editing && (
          <button type="button" onClick={() => setEditing(true)} className="rounded px-2 py-0.5 text-xs text-ink-muted hover:bg-accent-soft">
            Edit
          </button>
        )}
      </div>
      {editing ? (
        <>
          <textarea
            aria-label="Description"
            placeholder="Add a more detailed description..."
            value={draft}
            onChange={(event) => setDraft(event.target.value)}
            className="min-h-[180px] rounded-md border border-hair bg-surface p-2 text-sm outline-none focus:border-hair-strong"
          />
          <div className="flex gap-2">
            <button type="button" disabled={saving} onClick={() => void save()} className="inline-flex h-8 items-center gap-1 rounded-md bg-accent px-3 text-sm text-ink-inverse disabled:opacity-60">
              {saving ? (
                <>
                  <Loader2 className="size-4 animate-spin motion-reduce:animate-none" strokeWidth={1.75} /> Saving
                </>
              ) : (
                "Save"
              )}
            </button>
            <button
              type="button"
              disabled={saving}
              onClick={() => {
                setDraft(htmlToPlain(stored));
                setEditing(false);
              }}
              className="h-8 rounded-md px-3 text-sm hover:bg-accent-soft disabled:opacity-60"
            >
              Cancel
            </button>
          </div>
        </>
      ) : (
        <button type="button" onClick={() => setEditing(true)} className="rounded-md p-2 text-left text-sm hover:bg-surface-sunken">
          {stored ? <RichText html={stored} /> : <span className="text-ink-muted">Add a more detailed description...</span>}
        </button>
      )}
    </section>
  );
}
