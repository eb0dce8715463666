// @vitest-environment jsdom
import type { TiptapEditorHTMLElement } from "@tiptap/core";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MessageRichTextEditor } from "./MessageRichTextEditor";

afterEach(cleanup);

// jsdom lays nothing out; the editor scrolls the cursor into view after a pick.
const noRect = () => ({ x: 0, y: 0, width: 0, height: 0, top: 0, left: 0, right: 0, bottom: 0, toJSON: () => ({}) }) as DOMRect;
Range.prototype.getClientRects = () => ({ length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] }) as unknown as DOMRectList;
Range.prototype.getBoundingClientRect = noRect;

const MEMBERS = [{ id: "u-grace", first_name: "Grace", last_name: "Hopper", email: "grace@demo.test" }];

function renderEditor(props: Partial<Parameters<typeof MessageRichTextEditor>[0]> = {}) {
  const onSubmit = vi.fn();
  const onChange = vi.fn();
  const view = render(<MessageRichTextEditor placeholder="Message #random" content="" onChange={onChange} onSubmit={onSubmit} members={MEMBERS} {...props} />);
  const field = screen.getByRole("textbox", { name: "Message #random" }) as TiptapEditorHTMLElement;
  const editor = field.editor!;
  const type = (text: string) => act(() => void editor.chain().focus().insertContent(text).run());
  const enter = () => act(() => void fireEvent.keyDown(field, { key: "Enter" }));
  return { view, field, editor, onSubmit, onChange, type, enter };
}

describe("the message editor", () => {
  it("Enter with the mention list open picks the mention, with one space after it, and sends nothing", async () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame"] });
    const { editor, onSubmit, type, enter } = renderEditor();
    type("@gra");
    // The list's entries arrive a microtask after the query.
    await act(async () => {});
    expect(screen.getByRole("listbox", { name: "Mention someone" }).textContent).toContain("Grace Hopper");
    enter();
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(editor.getHTML()).toBe(
      '<p><span class="mention" data-type="mention" data-id="u-grace" data-label="Grace Hopper" data-mention-suggestion-char="@">@Grace Hopper</span> </p>',
    );
    vi.runAllTimers();
    expect(onSubmit).not.toHaveBeenCalled();
    enter();
    vi.runAllTimers();
    expect(onSubmit).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });

  it('a typed-and-deleted text is "<p></p>" and Enter does not submit it', () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame"] });
    const { editor, onSubmit, type, enter } = renderEditor();
    type("x");
    act(() => void editor.commands.deleteRange({ from: 1, to: 2 }));
    expect(editor.getHTML()).toBe("<p></p>");
    enter();
    vi.runAllTimers();
    expect(onSubmit).not.toHaveBeenCalled();
    vi.useRealTimers();
  });

  it("the owner's own echo keeps the cursor; an empty text clears; another text replaces", () => {
    const { view, editor, onChange, type } = renderEditor();
    type("hello");
    const html = onChange.mock.lastCall?.[0] as string;
    const cursor = editor.state.selection.from;
    const rerender = (content: string) =>
      view.rerender(<MessageRichTextEditor placeholder="Message #random" content={content} onChange={onChange} onSubmit={() => {}} members={MEMBERS} />);
    rerender(html);
    expect(editor.state.selection.from).toBe(cursor);
    rerender("<p>prompt text</p>");
    expect(editor.getHTML()).toBe("<p>prompt text</p>");
    rerender("");
    expect(editor.getHTML()).toBe("<p></p>");
  });

  it("a ``` line turns into a code block with its language instead of sending", () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame"] });
    const { editor, onSubmit, type, enter } = renderEditor();
    type("```python");
    enter();
    vi.runAllTimers();
    expect(onSubmit).not.toHaveBeenCalled();
    expect(editor.getJSON().content?.[0]).toMatchObject({ type: "codeBlock", attrs: { language: "python" } });
    vi.useRealTimers();
  });
});
