import { directMessageName, type ChatChannel } from "./authors";

export interface ChannelIntro {
  heading: string;
  text: string;
}

/**
 * What stands above the first message of a conversation. A direct conversation's
 * stored name is made of the two member ids ("DM-…-…"), so it is introduced by
 * the other member's name instead.
 */
export function channelIntro(channel: ChatChannel): ChannelIntro {
  const description = channel.description?.trim();
  if (channel.is_dm) {
    const other = directMessageName(channel);
    return { heading: other, text: `This is the very beginning of your direct message history with ${other}.` };
  }
  return {
    heading: `#${channel.name}`,
    text: `This is the very beginning of the #${channel.name} channel.${description ? ` ${description}` : ""}`,
  };
}
