import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestJson } from "../request";

export type SearchResultKind = "message" | "thread_reply" | "post" | "file";

/** A [start, end) stretch of the snippet, in UTF-16 code units, that matched the query. */
export type MatchRange = readonly [number, number];

/** One hit, as the interface reads it; the snippet is plain text, never markup. */
export interface SearchResult {
  kind: SearchResultKind;
  /** Stable within one answer: the hit's own id. */
  id: string;
  channelId: string | null;
  channelName: string | null;
  /** The message the hit is, or carries it (a file's message); a thread reply's parent. */
  messageId: string | null;
  /** A thread reply's own id. */
  threadId: string | null;
  postId: string | null;
  fileId: string | null;
  authorId: string | null;
  authorName: string | null;
  /** Milliseconds since the epoch. */
  createdAt: number;
  isDm: boolean;
  /** A post's title, a file's name. */
  title: string | null;
  snippet: string;
  ranges: MatchRange[];
}

export interface SearchPage {
  results: SearchResult[];
  nextCursor: string | null;
}

const optionalId = z
  .union([z.string(), z.number()])
  .nullish()
  .transform((value) => (value === null || value === undefined || value === "" ? null : String(value)));
const optionalText = z
  .string()
  .nullish()
  .transform((value) => value ?? null);
const range = z.tuple([z.number().int().nonnegative(), z.number().int().nonnegative()]);

const wireResult = z.object({
  kind: z.enum(["message", "thread_reply", "post", "file"]),
  id: z.union([z.string(), z.number()]).transform(String),
  channelId: optionalId,
  channelName: optionalText,
  messageId: optionalId,
  threadId: optionalId,
  postId: optionalId,
  fileId: optionalId,
  authorId: optionalId,
  authorName: optionalText.transform((name) => name || null),
  createdAt: z.union([z.number(), z.string().regex(/^\d+$/).transform(Number)]),
  isDm: z
    .boolean()
    .nullish()
    .transform((value) => value === true),
  title: optionalText,
  snippet: z.string(),
  ranges: z
    .array(range)
    .nullish()
    .transform((ranges) => ranges ?? []),
});

const pageSchema = z.object({
  results: z.array(z.unknown()),
  nextCursor: z
    .string()
    .nullish()
    .transform((cursor) => cursor || null),
});

/**
 * Reads an answer's page. A hit the interface cannot read (a kind it does not know
 * yet) is left out rather than failing the whole page.
 */
export function parseSearchPage(answer: unknown): SearchPage {
  const page = pageSchema.parse(answer);
  const results: SearchResult[] = [];
  for (const entry of page.results) {
    const parsed = wireResult.safeParse(entry);
    if (parsed.success) results.push(parsed.data);
  }
  return { results, nextCursor: page.nextCursor };
}

export interface WorkspaceSearchArgs {
  token: string;
  q: string;
  channelId?: string | null;
  limit?: number;
  cursor?: string | null;
  signal?: AbortSignal;
}

export interface SearchEndpoints {
  /** Everything the caller may read in the bound workspace. */
  searchWorkspace(args: WorkspaceSearchArgs): Promise<SearchPage>;
  /** One channel's messages. */
  searchMessages(args: { token: string; channelId: string; q: string; signal?: AbortSignal }): Promise<SearchPage>;
}

export function createSearchEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): SearchEndpoints {
  return {
    async searchWorkspace({ token, q, channelId, limit, cursor, signal }) {
      const query: Record<string, unknown> = { q };
      if (channelId) query.channelId = channelId;
      if (limit !== undefined) query.limit = String(limit);
      if (cursor) query.cursor = cursor;
      const answer = await requestJson(buildChatUrl("search", { query }), {
        token,
        signal,
        fallbackError: "Failed to search",
      });
      return parseSearchPage(answer);
    },

    async searchMessages({ token, channelId, q, signal }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "messages", "search", { query: { q } }), {
        token,
        signal,
        fallbackError: "Failed to search messages",
      });
      return parseSearchPage(answer);
    },
  };
}
