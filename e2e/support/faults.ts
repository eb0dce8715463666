import type { APIRequestContext } from "@playwright/test";

export interface FaultRule {
  path: string;
  method?: string;
  status?: number;
  delayMs?: number;
  count: number;
}

/** Makes the next `count` requests of a path fail (the service runs with --fault-injection). */
export async function injectFault(request: APIRequestContext, rule: FaultRule): Promise<void> {
  const answer = await request.post("/__test/faults", { data: rule });
  if (!answer.ok()) throw new Error(`fault injection refused: ${answer.status()} ${await answer.text()}`);
}

export async function clearFaults(request: APIRequestContext): Promise<void> {
  await request.delete("/__test/faults");
}
