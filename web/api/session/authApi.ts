import { z } from "zod";
import { buildApiUrl } from "../buildUrl";
import { requestEmpty, requestJson } from "../request";

const idSchema = z.union([z.string(), z.number()]).transform(String);

const sessionSchema = z.object({
  token: z.string().min(1),
  userId: idSchema,
  orgId: idSchema.nullable().optional(),
});

export interface SignedInSession {
  token: string;
  userId: string;
  orgId: string | null;
}

function toSession(answer: unknown): SignedInSession {
  const parsed = sessionSchema.parse(answer);
  return { token: parsed.token, userId: parsed.userId, orgId: parsed.orgId ? parsed.orgId : null };
}

export async function signIn(email: string, password: string): Promise<SignedInSession> {
  const answer = await requestJson(buildApiUrl("auth/login"), {
    method: "POST",
    body: { email, password, explicitWorkspaceSelection: true },
    fallbackError: "Login failed",
  });
  return toSession(answer);
}

export async function signInWithInvite(email: string, password: string, invitationToken: string): Promise<SignedInSession> {
  const answer = await requestJson(buildApiUrl("auth/login-with-invite"), {
    method: "POST",
    body: { email, password, invitationToken },
    fallbackError: "Login failed",
  });
  return toSession(answer);
}

const switchAnswerSchema = z.object({
  token: z.string().min(1),
  orgId: idSchema,
});

export interface SwitchedSession {
  token: string;
  orgId: string;
}

/** Exchanges the token for one bound to `orgId`; an answer without both fields is a failure. */
export async function switchOrg(token: string, orgId: string, fallbackError?: string): Promise<SwitchedSession> {
  const answer = await requestJson(buildApiUrl("auth/switch-org"), {
    method: "POST",
    token,
    body: { orgId },
    ...(fallbackError !== undefined ? { fallbackError } : {}),
  });
  const parsed = switchAnswerSchema.safeParse(answer);
  if (!parsed.success || parsed.data.orgId === "") throw new Error(fallbackError ?? "Request failed");
  return parsed.data;
}

/** Ends the session on the service; kept alive so it completes even if the page goes away. */
export async function logout(token: string): Promise<void> {
  await requestEmpty(buildApiUrl("auth/logout"), { method: "POST", token, keepalive: true });
}
