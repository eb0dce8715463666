import { z } from "zod";
import { buildApiUrl } from "../api/buildUrl";
import { onSessionInvalid } from "../api/session/sessionOperations";

const commenterSchema = z.looseObject({
  id: z.union([z.string(), z.number()]).transform(String),
  first_name: z.string().nullish(),
  last_name: z.string().nullish(),
});

const postSchema = z.looseObject({
  id: z.union([z.string(), z.number()]).transform(String),
  title: z.string().catch(""),
  content: z.string().catch(""),
  author_id: z.union([z.string(), z.number()]).nullish().transform((id) => (id === null || id === undefined ? "" : String(id))),
  author_first_name: z.string().nullish(),
  author_last_name: z.string().nullish(),
  created_at: z.string().catch(""),
  updated_at: z.string().catch(""),
  comment_count: z.number().nullish().catch(0).transform((count) => count ?? 0),
  recent_commenters: z.array(commenterSchema).nullish().catch([]).transform((list) => list ?? []),
});
export type Post = z.output<typeof postSchema>;

const commentSchema = z.looseObject({
  id: z.union([z.string(), z.number()]).transform(String),
  content: z.string().catch(""),
  author_id: z.union([z.string(), z.number()]).nullish().transform((id) => (id === null || id === undefined ? "" : String(id))),
  author_first_name: z.string().nullish(),
  author_last_name: z.string().nullish(),
  created_at: z.string().catch(""),
  updated_at: z.string().catch(""),
});
export type PostComment = z.output<typeof commentSchema>;

const postsAnswer = z.object({ posts: z.array(postSchema).nullish().transform((list) => list ?? []) });
const postAnswer = z.object({ post: postSchema });
const commentsAnswer = z.object({ comments: z.array(commentSchema).nullish().transform((list) => list ?? []) });
const commentAnswer = z.object({ comment: commentSchema });

/** A failed posts call: always the operation's fixed text, whatever the service said. */
export class PostsRequestError extends Error {
  override readonly name = "PostsRequestError";
  readonly status: number | null;

  constructor(message: string, status: number | null) {
    super(message);
    this.status = status;
  }
}

export interface PostsApi {
  listPosts(token: string): Promise<Post[]>;
  createPost(token: string, title: string, content: string): Promise<Post>;
  getPost(token: string, postId: string): Promise<Post>;
  updatePost(token: string, postId: string, title: string, content: string): Promise<Post>;
  deletePost(token: string, postId: string): Promise<void>;
  listComments(token: string, postId: string): Promise<PostComment[]>;
  createComment(token: string, postId: string, content: string): Promise<PostComment>;
  updateComment(token: string, commentId: string, content: string): Promise<PostComment>;
  deleteComment(token: string, commentId: string): Promise<void>;
}

interface CallSpec<T> {
  method: string;
  path: string[];
  token: string;
  body?: unknown;
  failure: string;
  read(answer: unknown): T;
}

async function call<T>({ method, path, token, body, failure, read }: CallSpec<T>): Promise<T> {
  try {
    const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
    if (body !== undefined) headers["Content-Type"] = "application/json";
    const response = await fetch(buildApiUrl(...path), {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) {
      if (response.status === 401) onSessionInvalid();
      throw new PostsRequestError(failure, response.status);
    }
    return read(method === "DELETE" ? null : await response.json());
  } catch (error) {
    console.error(`${failure}:`, error);
    throw error instanceof PostsRequestError ? error : new PostsRequestError(failure, null);
  }
}

export const postsApi: PostsApi = {
  listPosts: (token) =>
    call({ method: "GET", path: ["posts"], token, failure: "Failed to fetch posts", read: (a) => postsAnswer.parse(a).posts }),
  createPost: (token, title, content) =>
    call({
      method: "POST",
      path: ["posts"],
      token,
      body: { title, content },
      failure: "Failed to create post",
      read: (a) => postAnswer.parse(a).post,
    }),
  getPost: (token, postId) =>
    call({ method: "GET", path: ["posts", postId], token, failure: "Failed to fetch post", read: (a) => postAnswer.parse(a).post }),
  updatePost: (token, postId, title, content) =>
    call({
      method: "PUT",
      path: ["posts", postId],
      token,
      body: { title, content },
      failure: "Failed to update post",
      read: (a) => postAnswer.parse(a).post,
    }),
  deletePost: (token, postId) =>
    call({ method: "DELETE", path: ["posts", postId], token, failure: "Failed to delete post", read: () => undefined }),
  listComments: (token, postId) =>
    call({
      method: "GET",
      path: ["posts", postId, "comments"],
      token,
      failure: "Failed to fetch comments",
      read: (a) => commentsAnswer.parse(a).comments,
    }),
  createComment: (token, postId, content) =>
    call({
      method: "POST",
      path: ["posts", postId, "comments"],
      token,
      body: { content },
      failure: "Failed to create comment",
      read: (a) => commentAnswer.parse(a).comment,
    }),
  updateComment: (token, commentId, content) =>
    call({
      method: "PUT",
      path: ["comments", commentId],
      token,
      body: { content },
      failure: "Failed to update comment",
      read: (a) => commentAnswer.parse(a).comment,
    }),
  deleteComment: (token, commentId) =>
    call({ method: "DELETE", path: ["comments", commentId], token, failure: "Failed to delete comment", read: () => undefined }),
};
