import { describe, expect, it, vi } from "vitest";
import { createFilesStore } from "./filesStore";

function answer(ids: string[], page: number, hasMore: boolean) {
  return {
    files: ids.map((id) => ({ id, key: `uploads/${id}`, name: `${id}.pdf`, size: 1, content_type: "application/pdf", uploaded_at: "2024-01-01T00:00:00.000Z", channel_id: "c1", message_id: "m" })),
    pagination: { page, totalPages: hasMore ? page + 1 : page, hasMore },
  };
}

function deferredFetch() {
  const pending: { url: string; resolve(body: unknown): void }[] = [];
  const fetchImpl = vi.fn(
    (url: string) =>
      new Promise<Response>((resolve) => {
        pending.push({ url, resolve: (body) => resolve(new Response(JSON.stringify(body), { status: 200 })) });
      }),
  );
  return { pending, fetchImpl };
}

describe("filesStore", () => {
  it("drops the answer of a superseded filter", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    const { pending, fetchImpl } = deferredFetch();
    const files = createFilesStore(fetchImpl);
    const first = files.load("t");
    files.setSearchQuery("roadmap");
    const second = files.load("t");
    expect(pending[1]?.url).toContain("searchQuery=roadmap");
    pending[1]?.resolve(answer(["new"], 1, false));
    await second;
    pending[0]?.resolve(answer(["old"], 1, true));
    await first;
    expect(files.store.getState().files.map((f) => f.id)).toEqual(["new"]);
    expect(files.store.getState().hasMore).toBe(false);
    expect(files.store.getState().loading).toBe(false);
  });

  it("appends the next page and a late page after a new filter is dropped", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    const { pending, fetchImpl } = deferredFetch();
    const files = createFilesStore(fetchImpl);
    const load = files.load("t");
    pending[0]?.resolve(answer(["a", "b"], 1, true));
    await load;
    const more = files.loadMore("t");
    expect(pending[1]?.url).toContain("page=2");
    pending[1]?.resolve(answer(["b", "c"], 2, true));
    await more;
    expect(files.store.getState().files.map((f) => f.id)).toEqual(["a", "b", "c"]);

    const late = files.loadMore("t");
    files.setFileTypeFilter("images");
    const reload = files.load("t");
    pending[3]?.resolve(answer(["img"], 1, false));
    await reload;
    pending[2]?.resolve(answer(["stale"], 3, false));
    await late;
    expect(files.store.getState().files.map((f) => f.id)).toEqual(["img"]);
  });

  it("keeps the list and reports the status text when a first page fails", async () => {
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const files = createFilesStore(() => Promise.resolve(new Response("", { status: 500, statusText: "Internal Server Error" })));
    await files.load("t");
    expect(files.store.getState().error).toBe("Failed to load files: Internal Server Error");
    expect(files.store.getState().loading).toBe(false);
  });
});
