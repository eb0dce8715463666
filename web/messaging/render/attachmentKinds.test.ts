// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { Attachment } from "../messageTypes";
import { audioSource, fileIcon, fileSizeText, viewerImages } from "./attachmentKinds";

function file(id: string, contentType: string, url: string, extra: Partial<Attachment> = {}): Attachment {
  return { id, key: id, url, name: `${id}.bin`, size: 1, contentType, bucket: null, uploadedBy: null, uploadedAt: null, transcodedUrl: null, transcodedContentType: null, transcodeStatus: null, transcodeError: null, ...extra };
}

describe("attachment kinds", () => {
  it("hands the viewer only the images with web addresses, numbered among themselves", () => {
    const { images, indexById } = viewerImages([
      file("a", "image/png", "https://cdn.test/a.png"),
      file("doc", "application/pdf", "https://cdn.test/d.pdf"),
      file("b", "image/png", "javascript:alert(1)"),
      file("c", "IMAGE/JPEG", "http://cdn.test/c.jpg"),
    ]);
    expect(images.map((image) => image.url)).toEqual(["https://cdn.test/a.png", "http://cdn.test/c.jpg"]);
    expect([...indexById]).toEqual([["a", 0], ["c", 1]]);
  });

  it("plays the transcoded copy when there is one, and nothing from other schemes", () => {
    expect(audioSource(file("v", "audio/webm", "https://cdn.test/v.webm", { transcodedUrl: "https://cdn.test/v.mp3", transcodedContentType: "audio/mpeg" }))).toEqual({ src: "https://cdn.test/v.mp3", contentType: "audio/mpeg" });
    expect(audioSource(file("v", "audio/wav", "https://cdn.test/v.wav"))).toEqual({ src: "https://cdn.test/v.wav", contentType: "audio/wav" });
    expect(audioSource(file("v", "audio/wav", "data:audio/wav;base64,AAAA"))).toBeNull();
  });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [2 * 1024 * 1024, "2 MB"],
    [1234567, "1.18 MB"],
  ])("sizes %s bytes as %s", (bytes, text) => {
    expect(fileSizeText(bytes)).toBe(text);
  });

  it.each([
    ["application/pdf", "document"],
    ["application/x-zip-compressed", "archive"],
    ["text/plain", "document"],
    ["application/octet-stream", "file"],
  ])("gives %s the %s icon", (type, icon) => {
    expect(fileIcon(type)).toBe(icon);
  });
});
