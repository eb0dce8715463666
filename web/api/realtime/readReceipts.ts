/** What the reader has seen of a channel: when, and optionally up to which message sequence number. */
export interface ReadReceipt {
  timestamp: number;
  lastReadSeq?: number;
}

/** Callers may pass a bare timestamp or a partial record. */
export type ReadReceiptInput = number | { timestamp?: number; lastReadSeq?: number | null };

export function normaliseReadReceipt(input: ReadReceiptInput, now: number): ReadReceipt {
  if (typeof input === "number") return { timestamp: input };
  const timestamp = typeof input.timestamp === "number" ? input.timestamp : now;
  return typeof input.lastReadSeq === "number"
    ? { timestamp, lastReadSeq: input.lastReadSeq }
    : { timestamp };
}

/**
 * Whether `candidate` should replace the receipt already waiting for the same channel.
 * A sequence number is the stronger evidence of how far the reader got, so a receipt
 * that only carries a time never displaces one that carries a sequence number.
 * Ties go to the candidate, so a later time for the same sequence number wins.
 */
export function isNewerReadReceipt(candidate: ReadReceipt, pending: ReadReceipt | undefined): boolean {
  if (pending === undefined) return true;
  const candidateSeq = candidate.lastReadSeq;
  const pendingSeq = pending.lastReadSeq;
  if (candidateSeq !== undefined && pendingSeq !== undefined) return candidateSeq >= pendingSeq;
  if (candidateSeq !== undefined) return true;
  if (pendingSeq !== undefined) return false;
  return candidate.timestamp >= pending.timestamp;
}

/** Keeps only the newest receipt per channel; returns whether `receipt` was kept. */
export function queueReadReceipt(
  pending: Map<string, ReadReceipt>,
  channelId: string,
  receipt: ReadReceipt,
): boolean {
  if (!isNewerReadReceipt(receipt, pending.get(channelId))) return false;
  pending.set(channelId, receipt);
  return true;
}
