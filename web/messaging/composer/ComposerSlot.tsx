import { lazy, memo, Suspense, useEffect, useState } from "react";
import { conversationLabel, type ChatChannel } from "../authors";
import { sameConversationProps } from "../channelActivity";
import type { ChannelComposerProps } from "./ChannelComposer";
import { ComposerHintText } from "./ComposerHintText";

// The editor and its highlighter are heavy: they load in a chunk of their own,
// after the conversation's first paint.
const ChannelComposer = lazy(() => import("./ChannelComposer"));

/**
 * The channel composer, or its placeholder while the conversation's first load runs.
 * New messages change the channel record's activity fields only: the editor is not
 * drawn again for them.
 */
export const ComposerSlot = memo(function ComposerSlot({ loading, ...props }: ChannelComposerProps & { loading: boolean }) {
  const placeholder = <PlaceholderComposer channel={props.channel} />;
  if (!useReadyAfterPaint(!loading)) return placeholder;
  return (
    <Suspense fallback={placeholder}>
      <ChannelComposer {...props} />
    </Suspense>
  );
}, sameConversationProps);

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

/**
 * True from just after the first paint once `wanted` turns true. A conversation's first
 * load draws its messages in that paint; setting up the editor, the heaviest part of the
 * view, comes right after it instead of holding it back. A slot wanted from the start (a
 * conversation already loaded) is ready at once.
 */
function useReadyAfterPaint(wanted: boolean): boolean {
  const [ready, setReady] = useState(wanted);
  if (!wanted && ready) setReady(false);
  useEffect(() => {
    if (!wanted || ready) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A task queued from an animation frame runs once that frame is painted.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setReady(true), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [wanted, ready]);
  return wanted && ready;
}
