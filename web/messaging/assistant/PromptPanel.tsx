import { Calendar, ChevronDown, ChevronRight, Search, Sparkles, Users, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { PROMPT_CATALOGUE, toggleGroup, type Prompt, type PromptIcon } from "./promptCatalogue";

const ICONS: Record<PromptIcon, LucideIcon> = { Calendar, Users, Search };

/** The assistant's quick prompts: three groups, all open at first; a choice fills the composer. */
export function PromptPanel({ onChoose }: { onChoose(prompt: Prompt): void }) {
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  return (
    <aside aria-label="AI Assistant" className="flex h-full w-80 shrink-0 flex-col border-l border-hair bg-surface">
      <header className="flex items-center gap-2 border-b border-hair px-4 py-3">
        <Sparkles className="size-4 text-ink-muted" strokeWidth={1.75} aria-hidden="true" />
        <div>
          <h2 className="text-sm font-semibold text-ink">AI Assistant</h2>
          <p className="text-xs text-ink-muted">Quick prompts</p>
        </div>
      </header>
      <div className="min-h-0 flex-1 space-y-3 overflow-y-auto p-3">
        <p className="rounded-md bg-surface-sunken px-3 py-2 text-xs text-ink-muted">Answers come from your workspace's own messages and files.</p>
        {PROMPT_CATALOGUE.map((category) => {
          const Icon = ICONS[category.icon];
          const open = !collapsed.has(category.id);
          const Chevron = open ? ChevronDown : ChevronRight;
          return (
            <section key={category.id}>
              <button
                type="button"
                aria-expanded={open}
                onClick={() => setCollapsed((current) => toggleGroup(current, category.id))}
                className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm font-medium text-ink hover:bg-surface-sunken"
              >
                <Icon className="size-4 text-ink-muted" strokeWidth={1.75} aria-hidden="true" />
                <span className="flex-1">{category.title}</span>
                <Chevron className="size-4 text-ink-subtle" strokeWidth={1.75} aria-hidden="true" />
              </button>
              {open && (
                <div className="mt-1 space-y-1 pl-2">
                  {category.prompts.map((prompt) => (
                    <button
                      key={prompt.id}
                      type="button"
                      title={prompt.description}
                      onClick={() => onChoose(prompt)}
                      className="block w-full rounded-md border border-hair px-3 py-1.5 text-left text-sm text-ink hover:bg-surface-sunken"
                    >
                      {prompt.label}
                    </button>
                  ))}
                </div>
              )}
            </section>
          );
        })}
      </div>
    </aside>
  );
}
