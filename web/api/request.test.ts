import { afterEach, describe, expect, it, vi } from "vitest";
import { CorvaneApiError, isCorvaneApiError, requestEmpty, requestJson } from "./request";

function stubFetch(response: Response | Error) {
  const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => {
    if (response instanceof Error) throw response;
    return response;
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

function sentInit(fetchMock: ReturnType<typeof stubFetch>): RequestInit {
  const init = fetchMock.mock.calls[0]?.[1];
  if (!init) throw new Error("fetch was not called");
  return init;
}

afterEach(() => vi.unstubAllGlobals());

describe("request headers and body", () => {
  it("sends the bearer token and a JSON body, and callers' headers do not override them", async () => {
    const fetchMock = stubFetch(Response.json({ ok: true }));
    await requestJson("https://x.test/a", {
      method: "POST",
      token: "tok",
      body: { a: 1 },
      headers: { Authorization: "Basic nope", "Content-Type": "text/plain", "X-Extra": "1" },
    });
    const init = sentInit(fetchMock);
    const headers = new Headers(init.headers);
    expect(init.method).toBe("POST");
    expect(headers.get("Authorization")).toBe("Bearer tok");
    expect(headers.get("Content-Type")).toBe("application/json");
    expect(headers.get("X-Extra")).toBe("1");
    expect(init.body).toBe('{"a":1}');
  });

  it("sends the JSON null body", async () => {
    const fetchMock = stubFetch(Response.json({}));
    await requestJson("https://x.test/a", { method: "POST", body: null });
    const init = sentInit(fetchMock);
    expect(init.body).toBe("null");
    expect(new Headers(init.headers).get("Content-Type")).toBe("application/json");
  });

  it("sends neither body nor content type, nor an empty bearer, by default", async () => {
    const fetchMock = stubFetch(Response.json({}));
    await requestJson("https://x.test/a", { token: "" });
    const init = sentInit(fetchMock);
    const headers = new Headers(init.headers);
    expect(init.method).toBe("GET");
    expect(init.body).toBeUndefined();
    expect(headers.has("Content-Type")).toBe(false);
    expect(headers.has("Authorization")).toBe(false);
  });
});

describe("failures", () => {
  it.each<[string, Response, string | undefined, string, unknown]>([
    ["takes the service's error text", Response.json({ error: "No such channel" }, { status: 404 }), "Failed", "No such channel", { error: "No such channel" }],
    ["falls back for an HTML body", new Response("<html>oops</html>", { status: 404 }), "Failed to load", "Failed to load", null],
    ["falls back for an empty error text", Response.json({ error: "" }, { status: 500 }), "Failed to load", "Failed to load", { error: "" }],
    ["uses the default fallback", new Response("", { status: 502 }), undefined, "Request failed", null],
  ])("%s", async (_name, response, fallbackError, message, payload) => {
    stubFetch(response);
    const error: unknown = await requestJson("https://x.test/a", fallbackError ? { fallbackError } : {}).catch((e: unknown) => e);
    expect(isCorvaneApiError(error)).toBe(true);
    expect(error).toMatchObject({ name: "CorvaneApiError", message, status: response.status, payload });
  });

  it("raises the same error from requestEmpty and reads no body on success", async () => {
    stubFetch(Response.json({ error: "Gone" }, { status: 410 }));
    await expect(requestEmpty("https://x.test/a")).rejects.toMatchObject({ message: "Gone", status: 410 });
    const ok = new Response("not json", { status: 200 });
    stubFetch(ok);
    await expect(requestEmpty("https://x.test/a")).resolves.toBeUndefined();
    expect(ok.bodyUsed).toBe(false);
  });

  it("lets transport errors through unchanged", async () => {
    const offline = new TypeError("Failed to fetch");
    stubFetch(offline);
    const error: unknown = await requestJson("https://x.test/a").catch((e: unknown) => e);
    expect(error).toBe(offline);
    expect(isCorvaneApiError(error)).toBe(false);
  });

  it("rejects a success answer that is not JSON with the parse error", async () => {
    stubFetch(new Response("<html>", { status: 200 }));
    const error: unknown = await requestJson("https://x.test/a").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
    expect(error).not.toBeInstanceOf(CorvaneApiError);
  });
});
