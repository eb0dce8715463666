import type { Page } from "@playwright/test";

// What several browser benchmarks share: the median they print, and the long
// "history" channel read whole from the service.

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** One figure line: "<prefix>: <label>: median X ms (runs: a, b, …)". */
export function reportMs(prefix: string, label: string, values: number[], digits = 0): void {
  const shown = values.map((value) => value.toFixed(digits)).join(", ");
  console.log(`${prefix}: ${label}: median ${median(values).toFixed(1)} ms (runs: ${shown})`);
}

export interface WireMessage {
  id: string | number;
  message_seq?: number | string;
  text?: string;
}

export function seqOf(message: WireMessage): number {
  if (typeof message.id === "number") return message.id;
  return Number(message.message_seq ?? 0) || 0;
}

/** Every message of the channel, read page by page from the service, oldest first. */
export async function wholeHistory(page: Page, channelId: string): Promise<WireMessage[]> {
  const messages = await page.evaluate(async (channel) => {
    const headers = { Authorization: `Bearer ${localStorage.getItem("token")}` };
    const read = async (path: string) => {
      const answer = await fetch(`/chat/channels/${channel}/${path}`, { headers });
      if (!answer.ok) throw new Error(`${path} answered ${answer.status}`);
      return (await answer.json()) as { messages: WireMessage[]; hasMore: boolean };
    };
    const seq = (message: WireMessage) => (typeof message.id === "number" ? message.id : Number(message.message_seq ?? 0) || 0);
    const all = new Map<string, WireMessage>();
    let page = await read("bootstrap");
    for (;;) {
      for (const message of page.messages) all.set(String(message.id), message);
      if (!page.hasMore || page.messages.length === 0) break;
      const oldest = Math.min(...page.messages.map(seq).filter((value) => value > 0));
      page = await read(`messages/paginated?beforeSeq=${oldest}&limit=100`);
    }
    return [...all.values()];
  }, channelId);
  return messages.sort((a, b) => seqOf(a) - seqOf(b));
}

/** Answers the channel's bootstrap with the whole history, so the list holds every message. */
export async function serveWholeHistory(page: Page, channelId: string, messages: WireMessage[]): Promise<void> {
  const newest = messages[messages.length - 1];
  const snapshot = JSON.stringify({ messages, hasMore: false, latestSeq: newest ? seqOf(newest) : 0, oldestSeq: 1 });
  await page.route(`**/chat/channels/${channelId}/bootstrap`, (route) =>
    route.fulfill({ status: 200, contentType: "application/json", body: snapshot }),
  );
}
