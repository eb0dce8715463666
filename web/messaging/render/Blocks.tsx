import { ExternalLink } from "lucide-react";
import { isRecord } from "../../api/wireValues";
import { cn } from "../../app/ui/cn";
import type { Message } from "../messageTypes";
import { BlockActionButton, PollOptionRow, type BlockActionDeps } from "../polls/PollSections";
import { hasVoted, pollOptionOf } from "../polls/pollVote";
import { appLogoFor } from "./appLogos";
import { appInitial, blockFields, blockText, cardLayout, fieldParts, readBlocks, type BlockRecord } from "./blocks";
import { BlockTextView } from "./Mrkdwn";
import { httpUrl } from "./safeUrl";

export interface BlocksProps {
  message: Pick<Message, "id" | "blocks" | "pollData" | "botName">;
  currentUserId: string | null;
  /** How a button without an address sends its action; null where nothing can be sent. */
  actions: BlockActionDeps | null;
}

type Context = BlocksProps;

/** A message's structured blocks: app cards and polls. */
export function Blocks(props: BlocksProps) {
  const blocks = readBlocks(props.message.blocks);
  const layout = cardLayout(blocks, !!props.message.pollData);
  return (
    <div className={cn("mt-1 max-w-xl space-y-2 text-sm text-ink", layout.appHeader && "rounded-lg border border-hair p-3")} data-testid="message-blocks">
      {blocks.map((block, index) =>
        index === 0 && layout.appHeader ? (
          <AppHeaderRow key={index} block={block} appName={props.message.botName} />
        ) : (
          <BlockView key={index} block={block} title={index === layout.titleIndex} context={props} />
        ),
      )}
    </div>
  );
}

function AppHeaderRow({ block, appName }: { block: BlockRecord; appName: string | null }) {
  const text = blockText(block.text)?.text ?? "";
  const logo = appLogoFor(appName);
  return (
    <div className="flex items-center gap-2" data-testid="app-header">
      {logo ? (
        <img src={logo} alt="" width={20} height={20} className="size-5 rounded" />
      ) : (
        <span className="flex size-5 items-center justify-center rounded bg-surface-sunken text-[10px] font-semibold">{appInitial(appName ?? text)}</span>
      )}
      <span className="font-semibold">{text}</span>
      <ExternalLink className="size-3.5 text-ink-subtle" strokeWidth={1.75} aria-hidden="true" />
    </div>
  );
}

function BlockView({ block, title, context }: { block: BlockRecord; title: boolean; context: Context }) {
  switch (block.type) {
    case "header": {
      const text = blockText(block.text);
      return text ? <h3 className="text-base font-semibold">{text.text}</h3> : null;
    }
    case "section":
      return <SectionView block={block} title={title} context={context} />;
    case "divider":
      return <hr className="border-hair" />;
    case "image": {
      const src = httpUrl(block.image_url);
      if (!src) return null;
      const caption = blockText(block.title);
      return (
        <figure>
          {/* A fixed box: the picture arriving later must not move the list. */}
          <img src={src} alt={typeof block.alt_text === "string" ? block.alt_text : ""} loading="lazy" className="h-48 w-80 max-w-full rounded-md object-cover" />
          {caption && <figcaption className="mt-1 text-xs text-ink-muted">{caption.text}</figcaption>}
        </figure>
      );
    }
    case "actions":
      return (
        <div className="flex flex-wrap gap-2">
          {(Array.isArray(block.elements) ? block.elements : []).map((element, index) => (
            <ElementView key={index} element={element} context={context} />
          ))}
        </div>
      );
    case "context":
      return (
        <div className="flex flex-wrap items-center gap-2 text-xs text-ink-muted" data-testid="block-context">
          {(Array.isArray(block.elements) ? block.elements : []).map((element, index) => {
            if (isRecord(element) && element.type === "image") {
              const src = httpUrl(element.image_url);
              return src ? <img key={index} src={src} alt={typeof element.alt_text === "string" ? element.alt_text : ""} className="size-4 rounded-full object-cover" /> : null;
            }
            const text = blockText(element);
            return text ? <BlockTextView key={index} text={text} className="text-xs" /> : null;
          })}
        </div>
      );
    case "input": {
      const label = blockText(block.label);
      const hint = blockText(block.hint);
      return (
        <div className="space-y-1">
          {label && (
            <div className="text-sm font-medium">
              {label.text}
              {block.optional === true ? "" : " *"}
            </div>
          )}
          {hint && <div className="text-xs text-ink-muted">{hint.text}</div>}
          <div className="rounded-md border border-dashed border-hair px-2 py-1 text-xs text-ink-subtle">[Input field - not yet implemented]</div>
        </div>
      );
    }
    default:
      return null;
  }
}

function SectionView({ block, title, context }: { block: BlockRecord; title: boolean; context: Context }) {
  const text = blockText(block.text);
  const fields = blockFields(block);
  const option = context.message.pollData ? pollOptionOf(block, context.message.pollData) : null;
  const fieldList = fields.length > 0 && (
    <dl className="grid grid-cols-2 gap-x-4 gap-y-2">
      {fields.map((field, index) => {
        const parts = fieldParts(field.text);
        return (
          <div key={index} className="min-w-0">
            {parts.caption !== null && <dt className="text-[11px] font-medium uppercase tracking-wide text-ink-muted">{parts.caption}</dt>}
            <dd>
              <BlockTextView text={{ type: field.type, text: parts.value }} />
            </dd>
          </div>
        );
      })}
    </dl>
  );
  if (option) {
    const button = option.button ? (
      <BlockActionButton
        messageId={context.message.id}
        actionId={option.button.actionId}
        value={option.button.value}
        label="Vote"
        voted={hasVoted(context.message.pollData, option.button.actionId, context.currentUserId)}
        deps={context.actions}
      />
    ) : null;
    return (
      <div>
        <PollOptionRow option={option} button={button} />
        {fieldList}
      </div>
    );
  }
  const accessory = isRecord(block.accessory) ? block.accessory : null;
  return (
    <div className="flex gap-3">
      <div className="min-w-0 flex-1 space-y-2">
        {text && <BlockTextView text={text} className={title ? "text-base font-semibold" : undefined} />}
        {fieldList}
      </div>
      {accessory &&
        (accessory.type === "image" ? (
          <AccessoryImage element={accessory} />
        ) : (
          <div className="shrink-0">
            <ElementView element={accessory} context={context} />
          </div>
        ))}
    </div>
  );
}

function AccessoryImage({ element }: { element: Record<string, unknown> }) {
  const src = httpUrl(element.image_url);
  if (!src) return null;
  return <img src={src} alt={typeof element.alt_text === "string" ? element.alt_text : ""} width={36} height={36} className="size-9 shrink-0 rounded object-cover" />;
}

function ElementView({ element, context }: { element: unknown; context: Context }) {
  if (!isRecord(element)) return null;
  const label = blockText(element.text)?.text ?? "";
  switch (element.type) {
    case "button": {
      if (element.url !== undefined) {
        const href = httpUrl(element.url);
        return (
          <a
            href={href ?? undefined}
            target="_blank"
            rel="noopener noreferrer"
            className={cn(
              "inline-flex h-7 items-center gap-1 rounded-md border px-2.5 text-xs font-medium",
              element.style === "primary" ? "border-accent bg-accent text-ink-inverse" : "border-hair text-ink hover:bg-surface-sunken",
            )}
          >
            {label}
            <ExternalLink className="size-3" strokeWidth={1.75} aria-hidden="true" />
          </a>
        );
      }
      const actionId = typeof element.action_id === "string" ? element.action_id : "";
      return (
        <BlockActionButton
          messageId={context.message.id}
          actionId={actionId}
          value={typeof element.value === "string" ? element.value : ""}
          label={label}
          voted={hasVoted(context.message.pollData, actionId, context.currentUserId)}
          deps={context.actions}
        />
      );
    }
    case "static_select":
      return <span className="text-xs text-ink-subtle">[Select menu - not yet implemented]</span>;
    case "datepicker":
      return <span className="text-xs text-ink-subtle">[Date picker - not yet implemented]</span>;
    default:
      return null;
  }
}
