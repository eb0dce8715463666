import { lazy, Suspense } from "react";
import { conversationLabel, type ChatChannel } from "../authors";
import type { ChannelComposerProps } from "./ChannelComposer";
import { ComposerHintText } from "./ComposerHintText";

// The editor and its highlighter are heavy: they load in a chunk of their own,
// after the conversation's first paint.
const ChannelComposer = lazy(() => import("./ChannelComposer"));

/** The channel composer, or its placeholder while the conversation's first load runs. */
export function ComposerSlot({ loading, ...props }: ChannelComposerProps & { loading: boolean }) {
  const placeholder = <PlaceholderComposer channel={props.channel} />;
  if (loading) return placeholder;
  return (
    <Suspense fallback={placeholder}>
      <ChannelComposer {...props} />
    </Suspense>
  );
}

function PlaceholderComposer({ channel }: { channel: ChatChannel }) {
  const label = `Message ${conversationLabel(channel)}`;
  return (
    <div className="shrink-0 px-5 pb-3 pt-2">
      <div
        role="textbox"
        aria-label={label}
        aria-disabled="true"
        className="min-h-[5.5rem] rounded-lg border border-hair bg-surface px-3 py-2 text-sm text-ink-subtle opacity-70"
      >
        {label}
      </div>
      <ComposerHintText />
    </div>
  );
}
