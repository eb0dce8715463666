import { afterEach, describe, expect, it, vi } from "vitest";

const onSessionInvalid = vi.fn();
vi.mock("../api/session/sessionOperations", () => ({ onSessionInvalid: () => onSessionInvalid() }));

const { postsApi, PostsRequestError } = await import("./postsApi");

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  onSessionInvalid.mockReset();
});

function answer(status: number, body: unknown) {
  return vi.fn(async () => new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } }));
}

describe("posts requests", () => {
  it("fail with the operation's own text whatever the service says, and log it", async () => {
    vi.stubGlobal("fetch", answer(400, { error: "Title is required" }));
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const failure = postsApi.createPost("t", "", "<p>x</p>");
    await expect(failure).rejects.toThrow(new PostsRequestError("Failed to create post", 400));
    expect(log).toHaveBeenCalledWith("Failed to create post:", expect.any(PostsRequestError));
    expect(onSessionInvalid).not.toHaveBeenCalled();
  });

  it("end the session on 401", async () => {
    vi.stubGlobal("fetch", answer(401, { error: "Invalid token" }));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(postsApi.listComments("t", "p1")).rejects.toThrow("Failed to fetch comments");
    expect(onSessionInvalid).toHaveBeenCalledTimes(1);
  });

  it("send the token and JSON body, and read absent lists as empty", async () => {
    const fetch = answer(200, {});
    vi.stubGlobal("fetch", fetch);
    await expect(postsApi.listPosts("tok")).resolves.toEqual([]);
    const post = { id: "p1", title: "T", content: "<p>x</p>", author_id: "u1", created_at: "a", updated_at: "a" };
    vi.stubGlobal("fetch", answer(201, { post }));
    await expect(postsApi.createPost("tok", " T ", "<p>x</p>")).resolves.toMatchObject({ ...post, comment_count: 0, recent_commenters: [] });
    const [url, init] = (fetch.mock.calls as unknown as [string, RequestInit][])[0]!;
    expect(url).toMatch(/\/main\/posts$/);
    expect(new Headers(init.headers).get("Authorization")).toBe("Bearer tok");
  });
});
