import { describe, expect, it } from "vitest";
import type { Channel } from "../api/chat/channels";
import { applyReadMarks, latestSeqOf, raiseReadMark } from "./readMarks";

const channel = (fields: Partial<Channel> & { [key: string]: unknown }): Channel => ({ id: "c1", name: "general", ...fields });

describe("read marks", () => {
  it("only ever rise", () => {
    const marks = raiseReadMark({}, "c1", 12);
    expect(marks).toEqual({ c1: 12 });
    expect(raiseReadMark(marks, "c1", 9)).toBe(marks);
    expect(raiseReadMark(marks, "c1", 0)).toBe(marks);
    expect(raiseReadMark(marks, "c1", 15)).toEqual({ c1: 15 });
  });

  it.each([
    ["a positive message id", { last_message_id: 57, last_message_seq: 3 }, 57],
    ["a message id as text", { last_message_id: "41" }, 41],
    ["no id, a sequence number", { last_message_id: "m-7", last_message_seq: 9 }, 9],
    ["nothing", {}, 0],
  ])("latest sequence number from %s", (_name, fields, expected) => {
    expect(latestSeqOf(channel(fields))).toBe(expected);
  });

  it("clears a count the mark already covers and leaves newer counts alone", () => {
    const marks = { c1: 42 };
    const [covered] = applyReadMarks([channel({ last_message_seq: 40, unread_count: 3, last_read_seq: 30 })], marks);
    expect(covered).toMatchObject({ unread_count: 0, last_read_seq: 42 });
    const newer = channel({ last_message_seq: 43, unread_count: 3 });
    expect(applyReadMarks([newer], marks)[0]).toBe(newer);
    const unmarked = channel({ id: "c2", last_message_seq: 5, unread_count: 1 });
    expect(applyReadMarks([unmarked], marks)[0]).toBe(unmarked);
  });
});
