import { useState } from "react";
import type { Channel } from "../../api/chat/channels";
import { useWorkspace } from "../../app/workspace/useWorkspace";
import { ChannelHeader } from "../channels/ChannelHeader";
import { ChatArea } from "../ChatArea";
import { keepDraft } from "../composer/drafts";
import { messageOperations } from "../operations/operationsInstance";
import { PinnedButton } from "../operations/PinnedButton";
import { promptHtml } from "./promptHtml";
import { PromptPanel } from "./PromptPanel";

export interface AssistantChatAreaProps {
  channel: Channel;
  currentUserId: string | null;
}

/** The assistant channel: the ordinary conversation with the quick-prompt panel beside it. */
export default function AssistantChatArea({ channel, currentUserId }: AssistantChatAreaProps) {
  const members = useWorkspace((state) => state.members);
  // Each chosen prompt becomes the conversation's held text; the composer starts afresh from it.
  const [chosen, setChosen] = useState(0);
  return (
    <div className="flex h-full min-h-0" data-testid="assistant-view">
      <div className="flex min-w-0 flex-1 flex-col">
        <ChannelHeader channel={channel} workspaceMembers={members} pinButton={<PinnedButton operations={messageOperations} />} onOpenDetails={() => {}} />
        <div className="min-h-0 flex-1">
          <ChatArea channel={channel} currentUserId={currentUserId} members={members} composerKey={chosen} />
        </div>
      </div>
      <PromptPanel
        onChoose={(prompt) => {
          keepDraft(channel.id, promptHtml(prompt.promptText));
          setChosen((count) => count + 1);
        }}
      />
    </div>
  );
}
