// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { readFileAsBase64, READ_FAILED } from "./readBase64";
import { uploadFile, type UploadBody, type UploadedAttachment } from "./uploadRequest";
import { applyPatch, MISSING_TOKEN, pendingUpload, runUploads, type PendingUpload } from "./uploadRun";

afterEach(() => vi.unstubAllGlobals());

function attachmentFor(name: string): UploadedAttachment {
  return {
    id: `id-${name}`, key: `uploads/${name}`, url: `http://cdn.test/${name}`, name, size: 1, contentType: "text/plain",
    bucket: null, uploadedBy: "u1", uploadedAt: 1, transcodedUrl: null, transcodedContentType: null,
    transcodeStatus: null, transcodeError: null,
  };
}

/** Runs uploads the way a screen does: the list follows every reported change. */
async function runOn(list: PendingUpload[], request: (token: string, body: UploadBody) => Promise<UploadedAttachment>) {
  let current = list;
  const outcome = await runUploads(current, {
    token: "t",
    target: { type: "task-card", id: "card-1" },
    request,
    readBase64: async (file) => `b64:${await file.text()}`,
    onChange: (id, patch) => (current = applyPatch(current, id, patch)),
  }).then(
    (attachments) => ({ attachments, error: null }),
    (error: unknown) => ({ attachments: null, error: error instanceof Error ? error.message : String(error) }),
  );
  return { ...outcome, list: current };
}

describe("upload run", () => {
  const files = () => ["a.txt", "b.txt", "c.txt"].map((name, i) => pendingUpload(new File([name], name, { type: "text/plain" }), `p${i}`));

  it("stops at the first failure, then retries only the unfinished files", async () => {
    let refuseB = true;
    const request = vi.fn(async (_token: string, body: UploadBody) => {
      if (body.fileName === "b.txt" && refuseB) throw new Error("File is too large (at most 25 MiB)");
      return attachmentFor(body.fileName);
    });
    const first = await runOn(files(), request);
    expect(first.error).toBe("File is too large (at most 25 MiB)");
    expect(first.list.map((f) => [f.status, f.error])).toEqual([
      ["success", undefined],
      ["error", "File is too large (at most 25 MiB)"],
      ["idle", undefined],
    ]);
    expect(request.mock.calls.map(([, body]) => body.fileName)).toEqual(["a.txt", "b.txt"]);
    expect(request.mock.calls[0]?.[1]).toEqual({
      targetType: "task-card", targetId: "card-1", fileName: "a.txt", contentType: "text/plain", fileData: "b64:a.txt",
    });

    refuseB = false;
    request.mockClear();
    const second = await runOn(first.list, request);
    expect(request.mock.calls.map(([, body]) => body.fileName)).toEqual(["b.txt", "c.txt"]);
    expect(second.attachments?.map((a) => a.name)).toEqual(["a.txt", "b.txt", "c.txt"]);
    expect(second.list.every((f) => f.status === "success" && f.error === undefined)).toBe(true);
  });

  it("needs a token and sends nothing without one", async () => {
    const request = vi.fn(async (_token: string, body: UploadBody) => attachmentFor(body.fileName));
    const run = runUploads(files(), { token: "", target: { type: "channel", id: "c" }, request, readBase64: async () => "x", onChange: () => {} });
    await expect(run).rejects.toThrow(MISSING_TOKEN);
    expect(request).not.toHaveBeenCalled();
  });

  it("marks a file whose bytes cannot be read", async () => {
    const request = vi.fn(async (_token: string, body: UploadBody) => attachmentFor(body.fileName));
    let list = files().slice(0, 1);
    await expect(
      runUploads(list, {
        token: "t", target: { type: "dm", id: "c" }, request,
        readBase64: () => Promise.reject(new Error(READ_FAILED)),
        onChange: (id, patch) => (list = applyPatch(list, id, patch)),
      }),
    ).rejects.toThrow(READ_FAILED);
    expect(list[0]).toMatchObject({ status: "error", error: READ_FAILED });
    expect(request).not.toHaveBeenCalled();
  });
});

describe("reading a file as Base64", () => {
  it("gives the bytes without the data-URL prefix, and fails on an empty file", async () => {
    await expect(readFileAsBase64(new File(["hi"], "a.txt"))).resolves.toBe("aGk=");
    await expect(readFileAsBase64(new File([], "empty.txt"))).rejects.toThrow(READ_FAILED);
  });
});

describe("upload request", () => {
  function answer(status: number, body: string) {
    const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => new Response(body, { status }));
    vi.stubGlobal("fetch", fetchMock);
    return fetchMock;
  }
  const body: UploadBody = { targetType: "thread", targetId: "c1", fileName: "a.txt", contentType: "text/plain", fileData: "aGk=" };

  it.each([
    ["the answer's error", 413, JSON.stringify({ error: "File is too large (at most 25 MiB)" }), "File is too large (at most 25 MiB)"],
    ["the status when the answer has no error", 502, JSON.stringify({ message: "bad gateway" }), "Upload failed with status 502"],
    ["a fixed text when the answer is not JSON", 500, "<html>oops</html>", "Failed to upload file"],
  ])("a refusal shows %s", async (_case, status, text, expected) => {
    answer(status, text);
    await expect(uploadFile("t", body)).rejects.toMatchObject({ message: expected, status });
  });

  it("posts the file with the token and reads the answer's file as an attachment", async () => {
    const fetchMock = answer(201, JSON.stringify({
      file: { id: "f1", key: "uploads/f1.txt", url: "http://svc/cdn/uploads/f1.txt", name: "a.txt", size: 2, contentType: "text/plain", bucket: null, createdAt: 1700, uploadedBy: "u1" },
    }));
    const attachment = await uploadFile("tok", body);
    expect(attachment).toMatchObject({ id: "f1", url: "http://svc/cdn/uploads/f1.txt", uploadedAt: 1700, transcodedUrl: null, transcodeStatus: null });
    const [url, init] = fetchMock.mock.calls[0] ?? [];
    expect(url).toMatch(/\/main\/upload$/);
    expect(new Headers(init?.headers).get("Authorization")).toBe("Bearer tok");
    expect(JSON.parse(String(init?.body))).toEqual(body);
  });
});
