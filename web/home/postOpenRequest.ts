import { createStore } from "zustand/vanilla";

/**
 * A post another screen (the search palette) asked to open: the Home view shows its
 * Posts tab and the tab opens the post, then takes the request.
 */
export const postOpenRequest = createStore<{ postId: string | null }>(() => ({ postId: null }));

export function requestPostOpen(postId: string): void {
  postOpenRequest.setState({ postId });
}

export function takePostOpenRequest(): string | null {
  const { postId } = postOpenRequest.getState();
  if (postId !== null) postOpenRequest.setState({ postId: null });
  return postId;
}
