// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { createSidebarStore, isSidebarShortcut, sidebarCookie } from "./sidebarState";

function controller() {
  const lines: string[] = [];
  return { lines, sidebar: createSidebarStore({ writeCookie: (line) => lines.push(line) }) };
}

describe("sidebar open state", () => {
  it("starts open, and every wide change writes the week-long cookie", () => {
    const { lines, sidebar } = controller();
    expect(sidebar.store.getState()).toEqual({ open: true, sheetOpen: false });
    sidebar.toggle(false);
    sidebar.toggle(false);
    sidebar.setOpen(true); // no change, nothing written
    sidebar.setOpen(false);
    expect(lines).toEqual([
      "sidebar_state=false; path=/; max-age=604800",
      "sidebar_state=true; path=/; max-age=604800",
      "sidebar_state=false; path=/; max-age=604800",
    ]);
    expect(sidebar.store.getState().open).toBe(false);
  });

  it("toggles the sheet on narrow windows without touching the wide state or the cookie", () => {
    const { lines, sidebar } = controller();
    sidebar.toggle(true);
    expect(sidebar.store.getState()).toEqual({ open: true, sheetOpen: true });
    sidebar.toggle(true);
    expect(sidebar.store.getState().sheetOpen).toBe(false);
    expect(lines).toEqual([]);
  });

  it("writes a cookie the browser keeps", () => {
    document.cookie = sidebarCookie(false);
    expect(document.cookie).toContain("sidebar_state=false");
  });
});

describe("the sidebar shortcut", () => {
  const key = (fields: Partial<Parameters<typeof isSidebarShortcut>[0]>) => ({
    key: "b",
    metaKey: false,
    ctrlKey: true,
    altKey: false,
    shiftKey: false,
    defaultPrevented: false,
    target: document.body,
    ...fields,
  });
  const inEditor = () => {
    const editor = document.createElement("div");
    editor.setAttribute("contenteditable", "true");
    const inner = document.createElement("p");
    editor.append(inner);
    document.body.append(editor);
    return inner;
  };

  it.each([
    ["Ctrl+B on the page", key({}), true],
    ["Cmd+B on the page", key({ ctrlKey: false, metaKey: true }), true],
    ["upper-case B from caps lock", key({ key: "B" }), true],
    ["B alone", key({ ctrlKey: false }), false],
    ["Ctrl+Shift+B", key({ shiftKey: true }), false],
    ["Ctrl+Alt+B", key({ altKey: true }), false],
    ["Ctrl+K", key({ key: "k" }), false],
    ["an event a handler already took", key({ defaultPrevented: true }), false],
    ["in a text field", key({ target: document.createElement("input") }), false],
    ["in a text area", key({ target: document.createElement("textarea") }), false],
    ["inside a rich-text editor", key({ target: inEditor() }), false],
  ])("%s", (_name, event, expected) => {
    expect(isSidebarShortcut(event)).toBe(expected);
  });
});
