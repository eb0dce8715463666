import { describe, expect, it, vi } from "vitest";
import type { UploadedAttachment, UploadBody } from "../../api/uploads";
import { PendingFiles } from "./pendingFiles";
import { submitComposer, type ComposerSubmit } from "./submitComposer";

function attachmentFor(name: string): UploadedAttachment {
  return {
    id: `id-${name}`, key: `k/${name}`, url: `http://cdn/${name}`, name, size: 1, contentType: "text/plain", bucket: null,
    uploadedBy: "u1", uploadedAt: 1, transcodedUrl: null, transcodedContentType: null, transcodeStatus: null, transcodeError: null,
  };
}

/** A composer around a real pending list, with the send flow and the request faked. */
function composerWith(html: string, names: string[] = [], request = vi.fn(async (_t: string, body: UploadBody) => attachmentFor(body.fileName))) {
  const urls = { create: vi.fn((file: Blob) => `blob:${(file as File).name}`), revoke: vi.fn() };
  let n = 0;
  const pending = new PendingFiles(urls, () => `p${n++}`);
  pending.add(names.map((name) => new File([name], name, { type: "text/plain" })));
  const state = { held: html, cleared: 0, polls: 0, sent: [] as { html: string; ids: string[]; onUnsent(): void }[] };
  const log = { error: vi.fn() };
  const input = (): ComposerSubmit => ({
    html: state.held,
    held: state.held,
    setHeld: (next) => (state.held = next),
    files: () => pending.files,
    upload: () => pending.upload({ token: "t", target: { type: "channel", id: "c1" }, request, readBase64: async () => "eA==" }),
    clearFiles: () => pending.clear(),
    restoreFiles: (entries) => pending.restore(entries),
    openPoll: () => state.polls++,
    clearComposer: () => {
      state.cleared++;
      state.held = "";
    },
    send: (sentHtml, ids, onUnsent) => state.sent.push({ html: sentHtml, ids, onUnsent }),
    log,
  });
  return { pending, state, log, urls, request, submit: () => submitComposer(input()) };
}

describe("submitting the composer", () => {
  it.each([
    ["an emptied editor", "<p></p>"],
    ["only spaces", "<p>   </p>"],
  ])("%s sends nothing", async (_case, html) => {
    const c = composerWith(html);
    expect(await c.submit()).toBe("nothing");
    expect(c.state.sent).toEqual([]);
  });

  it('"/poll" opens the poll dialog, clears the composer and sends nothing', async () => {
    const c = composerWith("<p>/poll</p>");
    expect(await c.submit()).toBe("poll");
    expect([c.state.polls, c.state.cleared, c.state.sent.length]).toEqual([1, 1, 0]);
  });

  it("files alone are sent: uploaded first, the list emptied and its previews released", async () => {
    const c = composerWith("<p></p>", ["a.txt", "b.txt"]);
    expect(await c.submit()).toBe("sent");
    expect(c.state.sent.map((s) => s.ids)).toEqual([["id-a.txt", "id-b.txt"]]);
    expect(c.pending.files).toEqual([]);
    expect(c.urls.revoke.mock.calls.map(([url]) => url)).toEqual(["blob:a.txt", "blob:b.txt"]);
  });

  it("a failed upload logs, keeps text and files, and the next send uploads only the failed file", async () => {
    let refuse = true;
    const request = vi.fn(async (_t: string, body: UploadBody) => {
      if (body.fileName === "b.txt" && refuse) throw new Error("Upload failed with status 502");
      return attachmentFor(body.fileName);
    });
    const c = composerWith("<p>hello</p>", ["a.txt", "b.txt"], request);
    expect(await c.submit()).toBe("upload-failed");
    expect(c.log.error).toHaveBeenCalledWith("Failed to upload files:", expect.any(Error));
    expect(c.state.held).toBe("<p>hello</p>");
    expect(c.pending.files.map((f) => [f.name, f.status, f.error])).toEqual([
      ["a.txt", "success", undefined],
      ["b.txt", "error", "Upload failed with status 502"],
    ]);
    refuse = false;
    request.mockClear();
    expect(await c.submit()).toBe("sent");
    expect(request.mock.calls.map(([, body]) => body.fileName)).toEqual(["b.txt"]);
    expect(c.state.sent[0]).toMatchObject({ html: "<p>hello</p>", ids: ["id-a.txt", "id-b.txt"] });
  });

  it("a refused send puts the text back and the files as already uploaded", async () => {
    const c = composerWith("<p>with files</p>", ["a.txt"]);
    await c.submit();
    c.state.held = "";
    c.state.sent[0]?.onUnsent();
    expect(c.state.held).toBe("<p>with files</p>");
    expect(c.pending.files.map((f) => [f.name, f.status, f.attachment?.id])).toEqual([["a.txt", "success", "id-a.txt"]]);
    c.request.mockClear();
    await c.submit();
    expect(c.request).not.toHaveBeenCalled();
    expect(c.state.sent[1]?.ids).toEqual(["id-a.txt"]);
  });
});

describe("pending files", () => {
  it("a file being uploaded cannot be removed; others release their preview when removed", async () => {
    const urls = { create: vi.fn((file: Blob) => `blob:${(file as File).name}`), revoke: vi.fn() };
    const pending = new PendingFiles(urls, () => crypto.randomUUID());
    pending.add([new File(["a"], "a.txt"), new File(["b"], "b.txt")]);
    let release = () => {};
    let calls = 0;
    const run = pending.upload({
      token: "t",
      target: { type: "thread", id: "c1" },
      request: (_t, body) =>
        calls++ === 0 ? new Promise((resolve) => (release = () => resolve(attachmentFor(body.fileName)))) : Promise.resolve(attachmentFor(body.fileName)),
      readBase64: async () => "eA==",
    });
    await vi.waitFor(() => expect(pending.files[0]?.status).toBe("uploading"));
    expect(pending.state.getState().uploading).toBe(true);
    pending.remove(pending.files[0]!.id);
    pending.remove(pending.files[1]!.id);
    expect(pending.files.map((f) => f.name)).toEqual(["a.txt"]);
    expect(urls.revoke).toHaveBeenCalledWith("blob:b.txt");
    release();
    await run;
    expect(pending.state.getState().uploading).toBe(false);
  });
});
