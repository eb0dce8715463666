// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { draftFor, keepDraft } from "../composer/drafts";
import { isAssistantChannel, PROMPT_CATALOGUE } from "./promptCatalogue";
import { promptHtml } from "./promptHtml";
import { PromptPanel } from "./PromptPanel";

afterEach(cleanup);

describe("assistant channel", () => {
  it.each([
    ["assistant", true],
    ["Assistant", true],
    ["ASSISTANT", true],
    ["assistant-bot", false],
    ["my assistant", false],
  ])("%s is the assistant channel: %s", (name, expected) => {
    expect(isAssistantChannel(name)).toBe(expected);
  });

  it("lists the catalogue in order, every group open, each prompt titled with its description", () => {
    render(<PromptPanel onChoose={vi.fn()} />);
    expect(screen.getByText("AI Assistant")).toBeTruthy();
    expect(screen.getByText("Quick prompts")).toBeTruthy();
    expect(screen.getByText("Answers come from your workspace's own messages and files.")).toBeTruthy();
    const labels = PROMPT_CATALOGUE.flatMap((category) => category.prompts.map((prompt) => prompt.label));
    expect(labels).toEqual(["Today's messages", "Unread messages", "My mentions", "Who's active", "Trending topics", "Channel statistics", "Recent decisions", "Shared links", "Recent files"]);
    for (const label of labels) expect(screen.getByRole("button", { name: label })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Shared links" }).getAttribute("title")).toBe("Browse shared resources");
    expect(screen.queryByText("Get summaries of channel activity")).toBeNull();
  });

  it("collapses one group and leaves the others as they are", () => {
    render(<PromptPanel onChoose={vi.fn()} />);
    fireEvent.click(screen.getByRole("button", { name: "Team Insights" }));
    expect(screen.queryByRole("button", { name: "Who's active" })).toBeNull();
    expect(screen.getByRole("button", { name: "Team Insights" }).getAttribute("aria-expanded")).toBe("false");
    expect(screen.getByRole("button", { name: "Today's messages" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Recent files" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Team Insights" }));
    expect(screen.getByRole("button", { name: "Who's active" })).toBeTruthy();
  });

  it("a chosen prompt replaces the text the conversation held", () => {
    keepDraft("assistant-1", "<p>half a thought</p>");
    render(<PromptPanel onChoose={(prompt) => keepDraft("assistant-1", promptHtml(prompt.promptText))} />);
    fireEvent.click(screen.getByRole("button", { name: "My mentions" }));
    expect(draftFor("assistant-1")).toBe("<p>Show me all my mentions from the last 24 hours</p>");
    expect(promptHtml("a < b & c")).toBe("<p>a &lt; b &amp; c</p>");
  });
});
