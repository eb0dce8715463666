import { describe, expect, it } from "vitest";
import { isNearBottom, olderPageTarget, restoredScrollTop } from "./olderPaging";
import { makeMessage } from "./testMessages";

describe("older paging from the view", () => {
  const messages = [makeMessage({ id: "x" }), makeMessage({ id: "b", messageSeq: 40 }), makeMessage({ id: "a", messageSeq: 12 })];

  it("pages before the lowest sequence number and marks that message as the boundary", () => {
    expect(olderPageTarget(messages, true)).toEqual({ beforeSeq: 12, boundaryId: "a" });
  });

  it.each([
    ["before the first scroll to the bottom", messages, false],
    ["when no message has a sequence number", [makeMessage({ id: "x" })], true],
    ["when nothing is loaded", [], true],
  ])("loads nothing %s", (_name, loaded, firstScrollDone) => {
    expect(olderPageTarget(loaded, firstScrollDone)).toBeNull();
  });

  it("keeps the reader in place by the growth of the list", () => {
    expect(restoredScrollTop({ scrollHeight: 2000, scrollTop: 10 }, 3500)).toBe(1510);
  });

  it.each([
    [{ scrollHeight: 1000, scrollTop: 350, clientHeight: 500 }, true],
    [{ scrollHeight: 1000, scrollTop: 349, clientHeight: 500 }, false],
  ])("follows the bottom within 150 px: %o", (metrics, near) => {
    expect(isNearBottom(metrics)).toBe(near);
  });
});
