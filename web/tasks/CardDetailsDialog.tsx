import * as RadixDialog from "@radix-ui/react-dialog";
import { Trash2, Users, X } from "lucide-react";
import { useState } from "react";
import { ConfirmDialog } from "./ConfirmDialog";
import { DetailsAttachments } from "./DetailsAttachments";
import { DetailsChecklists } from "./DetailsChecklists";
import { AssigneeField, DescriptionField, DueDateField, ListField } from "./DetailsFields";
import { DetailsLabels } from "./DetailsLabels";
import { DetailsSide } from "./DetailsSide";
import type { Person } from "./roster";
import { taskStore } from "./taskStore";
import type { TaskList } from "./taskTypes";
import { useCardDetails } from "./useCardDetails";
import { useTasks } from "./useTasks";

const EMPTY: string[] = [];

export interface CardDetailsDialogProps {
  token: string;
  cardId: string;
  roster: readonly Person[];
  currentUserId: string | null;
  onClose(): void;
}

/** The card's details over its board. */
export default function CardDetailsDialog({ token, cardId, roster, currentUserId, onClose }: CardDetailsDialogProps) {
  const card = useTasks((state) => state.cards[cardId]);
  const listIds = useTasks((state) => (card ? (state.listIdsByBoard[card.boardId] ?? EMPTY) : EMPTY));
  const listsById = useTasks((state) => state.lists);
  const controller = useCardDetails(token, cardId);
  const [confirming, setConfirming] = useState(false);
  const [title, setTitle] = useState(card?.title ?? "");
  const [seenTitle, setSeenTitle] = useState(card?.title ?? "");
  if (card && card.title !== seenTitle) {
    setSeenTitle(card.title);
    setTitle(card.title);
  }
  if (!card) return null;
  const lists = listIds.flatMap((id): TaskList[] => (listsById[id] ? [listsById[id]] : []));
  const listName = lists.find((list) => list.id === card.listId)?.name ?? "Unknown";
  const { details, loading, error } = controller;

  return (
    <RadixDialog.Root open onOpenChange={(open) => !open && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="fixed inset-0 z-50 bg-black/40" />
        <RadixDialog.Content className="fixed left-1/2 top-1/2 z-50 flex h-[min(88vh,820px)] w-[calc(100%-2rem)] max-w-[1120px] -translate-x-1/2 -translate-y-1/2 flex-col overflow-hidden rounded-xl border border-hair bg-surface text-ink shadow-popover">
          <RadixDialog.Title className="sr-only">Card details</RadixDialog.Title>
          <RadixDialog.Description className="sr-only">Edit the card's details.</RadixDialog.Description>
          <RadixDialog.Close aria-label="Close" className="absolute right-3 top-3 rounded p-1 text-ink-muted hover:bg-accent-soft">
            <X className="size-4" strokeWidth={1.75} />
          </RadixDialog.Close>
          <div className="flex min-h-0 flex-1 flex-col overflow-y-auto lg:flex-row lg:overflow-hidden">
            <div className="flex min-w-0 flex-1 flex-col gap-5 p-6 lg:overflow-y-auto">
              <div>
                <input
                  aria-label="Card title"
                  value={title}
                  onChange={(event) => setTitle(event.target.value)}
                  onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
                  onBlur={() => {
                    const trimmed = title.trim();
                    if (trimmed && trimmed !== card.title) void taskStore.updateCard(token, card.id, { title: trimmed });
                    else setTitle(card.title);
                  }}
                  className="w-full bg-transparent pr-8 text-xl font-semibold outline-none"
                />
                <p className="text-sm text-ink-muted">in list {listName}</p>
              </div>
              <div className="flex flex-wrap items-center gap-2">
                <button type="button" className="inline-flex h-8 items-center gap-1.5 rounded-md border border-hair px-2.5 text-sm hover:bg-accent-soft">
                  <Users className="size-4" strokeWidth={1.75} /> Members
                </button>
                {details && <DetailsLabels token={token} cardId={cardId} boardId={card.boardId} currentUserId={currentUserId} details={details} controller={controller} />}
              </div>
              {error && (
                <p role="alert" className="rounded-md border border-danger/30 bg-danger-soft px-3 py-2 text-sm text-danger">
                  {error}
                </p>
              )}
              {loading && !details && <p className="text-sm text-ink-muted">Loading card details...</p>}
              {details && (
                <>
                  <div className="flex flex-wrap gap-4">
                    <AssigneeField token={token} card={card} roster={roster} currentUserId={currentUserId} />
                    <DueDateField token={token} card={card} />
                    <ListField token={token} card={card} lists={lists} />
                  </div>
                  <DescriptionField token={token} card={card} />
                  <DetailsChecklists token={token} cardId={cardId} currentUserId={currentUserId} controller={controller} details={details} />
                  <DetailsAttachments key={cardId} token={token} cardId={cardId} details={details} controller={controller} />
                  <button type="button" onClick={() => setConfirming(true)} className="inline-flex h-8 items-center gap-1.5 self-start rounded-md px-2.5 text-sm text-danger hover:bg-danger-soft">
                    <Trash2 className="size-4" strokeWidth={1.75} /> Delete card
                  </button>
                </>
              )}
            </div>
            <aside className="border-t border-hair p-6 lg:w-[380px] lg:shrink-0 lg:overflow-y-auto lg:border-l lg:border-t-0">
              <DetailsSide token={token} cardId={cardId} currentUserId={currentUserId} roster={roster} details={details} controller={controller} />
            </aside>
          </div>
          <ConfirmDialog
            open={confirming}
            onOpenChange={setConfirming}
            title="Delete this card?"
            text={`"${card.title}" will be permanently deleted.`}
            onConfirm={() => {
              void taskStore.deleteCard(token, card.id);
              onClose();
            }}
          />
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
