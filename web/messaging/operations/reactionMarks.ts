import { createStore, type StoreApi } from "zustand/vanilla";

export interface ReactionMarkState {
  /** Emojis whose chip is animating, per message or reply id. */
  byTarget: ReadonlyMap<string, readonly string[]>;
}

const NO_MARKS: readonly string[] = [];

/**
 * The reaction chips that are animating. A mark is set when the member changes a reaction
 * and cleared once its request settles; each target's list keeps its identity while other
 * targets change, so a chip row re-renders only for its own marks.
 */
export class ReactionMarks {
  readonly state: StoreApi<ReactionMarkState> = createStore<ReactionMarkState>(() => ({ byTarget: new Map() }));
  private readonly tickets = new Map<string, number>();
  private nextTicket = 1;

  /** Marks the chip and returns a ticket: clearing with an older ticket keeps a newer mark. */
  mark(targetId: string, emoji: string): number {
    const ticket = this.nextTicket++;
    this.tickets.set(ticketKey(targetId, emoji), ticket);
    const current = this.of(targetId);
    if (!current.includes(emoji)) this.write(targetId, [...current, emoji]);
    return ticket;
  }

  clear(targetId: string, emoji: string, ticket: number): void {
    const key = ticketKey(targetId, emoji);
    if (this.tickets.get(key) !== ticket) return;
    this.tickets.delete(key);
    this.write(
      targetId,
      this.of(targetId).filter((e) => e !== emoji),
    );
  }

  of(targetId: string): readonly string[] {
    return this.state.getState().byTarget.get(targetId) ?? NO_MARKS;
  }

  private write(targetId: string, emojis: readonly string[]): void {
    const byTarget = new Map(this.state.getState().byTarget);
    if (emojis.length === 0) byTarget.delete(targetId);
    else byTarget.set(targetId, emojis);
    this.state.setState({ byTarget });
  }
}

function ticketKey(targetId: string, emoji: string): string {
  return `${targetId}\u0000${emoji}`;
}
