import { describe, expect, it } from "vitest";
import type { CardDetails, Checklist, ChecklistItem } from "./detailsTypes";
import { addChecklistChange, addPending, changeItemChange, emptyLayer, rebase, settle } from "./detailsLayer";
import { normaliseDescription, percentChecked } from "./detailsText";

function item(id: string, checked: boolean): ChecklistItem {
  return { id, checklistId: "k1", text: id, checked, position: 1024, createdBy: "me", createdAt: 1, updatedAt: 1 };
}

function checklist(id: string, createdAt: number, items: ChecklistItem[] = []): Checklist {
  return { id, cardId: "c1", title: "Checklist", position: 1024, createdBy: "me", createdAt, updatedAt: createdAt, items };
}

function details(checklists: Checklist[]): CardDetails {
  return { labels: [], availableLabels: [], checklists, attachments: [], comments: [], activities: [] };
}

const checkedIds = (shown: CardDetails | null) => shown?.checklists[0]?.items.filter((i) => i.checked).map((i) => i.id);

describe("details layer", () => {
  it("two toggles answered in order both stay toggled", () => {
    const base = details([checklist("k1", 1, [item("a", false), item("b", false)])]);
    let layer = rebase(emptyLayer, base);
    layer = addPending(layer, 1, changeItemChange("a", { checked: true }, 5));
    layer = addPending(layer, 2, changeItemChange("b", { checked: true }, 6));
    expect(checkedIds(layer.shown)).toEqual(["a", "b"]);
    // The first answer knows only the first toggle; the second is still pending on top.
    layer = settle(layer, 1, details([checklist("k1", 1, [item("a", true), item("b", false)])]), layer.shown);
    expect(checkedIds(layer.shown)).toEqual(["a", "b"]);
    layer = settle(layer, 2, details([checklist("k1", 1, [item("a", true), item("b", true)])]), layer.shown);
    expect(checkedIds(layer.shown)).toEqual(["a", "b"]);
    expect(layer.pending).toEqual([]);
  });

  it("a failed change is dropped and the rest stays", () => {
    let layer = rebase(emptyLayer, details([checklist("k1", 1, [item("a", false), item("b", false)])]));
    layer = addPending(layer, 1, changeItemChange("a", { checked: true }, 5));
    layer = addPending(layer, 2, changeItemChange("b", { checked: true }, 6));
    layer = settle(layer, 1, null, null);
    expect(checkedIds(layer.shown)).toEqual(["b"]);
  });

  it("a reload returning the new checklist shows it once", () => {
    const optimistic = checklist("optimistic-checklist-1000-1", 100_000);
    let layer = rebase(emptyLayer, details([]));
    layer = addPending(layer, 1, addChecklistChange(optimistic));
    expect(layer.shown?.checklists.map((c) => c.id)).toEqual(["optimistic-checklist-1000-1"]);
    layer = rebase(layer, details([checklist("real", 100_050)]));
    expect(layer.shown?.checklists.map((c) => c.id)).toEqual(["real"]);
    // One made by the same person well before is a different checklist.
    layer = rebase(layer, details([checklist("older", 100_000 - 30_001)]));
    expect(layer.shown?.checklists.map((c) => c.id)).toEqual(["older", "optimistic-checklist-1000-1"]);
    expect(layer.shown?.checklists[1]?.position).toBe(2048);
  });
});

describe("details text", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["<p></p>", null],
    ["<p> &nbsp; </p>", null],
    ["<p><br></p>", null],
    ["<p>Ship it</p>", "<p>Ship it</p>"],
  ])("description %j is stored as %j", (html, expected) => {
    expect(normaliseDescription(html)).toBe(expected);
  });

  it.each([
    [[], 0],
    [[true, true, false], 67],
    [[true, false, false], 33],
    [[true, true], 100],
  ])("checked %j shows %i percent", (checks, expected) => {
    expect(percentChecked(checks.map((checked) => ({ checked })))).toBe(expected);
  });
});
