import { ZodError } from "zod";
import { buildUrl } from "../../api/buildUrl";
import { pathWithParams } from "../../api/session/navigation";

export const INVALID_CREDENTIALS = "Invalid credentials";

/** The "Valid" marks are hints only; they never block submission. */
export function emailLooksValid(email: string): boolean {
  return email.includes("@") && email.includes(".");
}

export function passwordLooksValid(password: string): boolean {
  return password.length >= 6;
}

export function signInErrorMessage(error: unknown): string {
  // A success answer without the session fields is as good as a refusal.
  if (error instanceof ZodError) return "Login failed";
  if (error instanceof Error && error.message) return error.message;
  return "Login failed";
}

export function showsCredentialHelp(message: string | null): boolean {
  return message === INVALID_CREDENTIALS;
}

export function forgotPasswordPath(inviteToken: string | null, typedEmail: string): string {
  return pathWithParams("/forgot-password", { inviteToken, email: typedEmail.trim().toLowerCase() });
}

export function signupPath(inviteToken: string | null): string {
  return pathWithParams("/signup", inviteToken ? { inviteToken, flow: "acceptInvite" } : {});
}

export function webSignupAddress(webAppUrl: string): string {
  return buildUrl(webAppUrl, "signup");
}
