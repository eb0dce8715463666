export interface ListOptionsRecord {
  token?: string | null;
  limit?: number;
  before?: string | number | null;
  cursor?: string | number | null;
}

/** Paged feed calls take either the bare token or a record of paging options. */
export type ListOptions = string | null | undefined | ListOptionsRecord;

export interface ResolvedListOptions {
  token: string | null;
  query: { limit?: number; before?: string | number };
}

export function resolveListOptions(options: ListOptions): ResolvedListOptions {
  if (options === null || options === undefined || typeof options === "string") {
    return { token: options ?? null, query: {} };
  }
  const query: ResolvedListOptions["query"] = {};
  if (options.limit !== undefined && options.limit !== null) query.limit = options.limit;
  const before = options.before ?? options.cursor;
  if (before !== undefined && before !== null) query.before = before;
  return { token: options.token ?? null, query };
}
