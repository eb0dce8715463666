import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { CorvaneApiError, requestJson } from "../../api/request";

// The three calls of "/forgot-password". Failures raise CorvaneApiError.

export async function sendResetCode(email: string): Promise<void> {
  await requestJson(buildApiUrl("auth/forgot-password"), {
    method: "POST",
    body: { email: email.trim().toLowerCase() },
    fallbackError: "Failed to send reset code",
  });
}

export async function verifyResetCode(email: string, code: string): Promise<void> {
  const answer = z
    .looseObject({ valid: z.boolean().optional() })
    .safeParse(
      await requestJson(buildApiUrl("auth/verify-reset-code"), {
        method: "POST",
        body: { email: email.trim().toLowerCase(), code },
        fallbackError: "Invalid or expired code",
      }),
    );
  if (!answer.success || answer.data.valid !== true) throw new CorvaneApiError("Invalid or expired code", 200, null);
}

export async function resetPassword(email: string, code: string, newPassword: string): Promise<void> {
  await requestJson(buildApiUrl("auth/reset-password"), {
    method: "POST",
    body: { email: email.trim().toLowerCase(), code, newPassword },
    fallbackError: "Failed to reset password",
  });
}
