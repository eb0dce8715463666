// The ready-made prompts of the assistant channel, in the order the panel shows them.

export type PromptIcon = "Calendar" | "Users" | "Search";

export interface Prompt {
  id: string;
  label: string;
  promptText: string;
  description: string;
}

export interface PromptCategory {
  id: string;
  title: string;
  icon: PromptIcon;
  description: string;
  prompts: readonly Prompt[];
}

export const PROMPT_CATALOGUE: readonly PromptCategory[] = [
  {
    id: "daily-summaries",
    title: "Daily Summaries",
    icon: "Calendar",
    description: "Get summaries of channel activity",
    prompts: [
      { id: "today-summary", label: "Today's messages", promptText: "Summarize today's messages across all channels", description: "Get a summary of all messages from today" },
      { id: "unread-summary", label: "Unread messages", promptText: "Summarize my unread messages across all channels", description: "Catch up on what you missed" },
      { id: "mentions-summary", label: "My mentions", promptText: "Show me all my mentions from the last 24 hours", description: "See where you were mentioned" },
    ],
  },
  {
    id: "team-insights",
    title: "Team Insights",
    icon: "Users",
    description: "Understand team activity and trends",
    prompts: [
      { id: "active-users", label: "Who's active", promptText: "Who has been most active in the workspace today?", description: "See team activity levels" },
      { id: "trending-topics", label: "Trending topics", promptText: "What topics are being discussed most this week?", description: "Discover popular discussions" },
      { id: "channel-stats", label: "Channel statistics", promptText: "Show me activity statistics for all channels", description: "Overview of channel engagement" },
    ],
  },
  {
    id: "search-find",
    title: "Search & Find",
    icon: "Search",
    description: "Find specific information quickly",
    prompts: [
      { id: "find-decisions", label: "Recent decisions", promptText: "Find any decisions made in discussions this week", description: "Locate important decisions" },
      { id: "find-links", label: "Shared links", promptText: "Show me all links shared in the last 7 days", description: "Browse shared resources" },
      { id: "find-files", label: "Recent files", promptText: "List files shared across channels this week", description: "Access recent file uploads" },
    ],
  },
];

/** The assistant channel is the one named "assistant", whatever its case. */
export function isAssistantChannel(name: string): boolean {
  return name.toLowerCase() === "assistant";
}

/** Collapsing one group leaves the others as they are. */
export function toggleGroup(collapsed: ReadonlySet<string>, categoryId: string): Set<string> {
  const next = new Set(collapsed);
  if (next.has(categoryId)) next.delete(categoryId);
  else next.add(categoryId);
  return next;
}
