export const PROGRESS_STEPS = [
  { title: "Checking workspace access", description: "Verifying your membership and workspace state." },
  { title: "Setting up your account", description: "Loading your profile, organizations, and session details." },
  { title: "Finalising things", description: "Connecting live updates and routing you into the app." },
] as const;

export const PROGRESS_STEP_MS = 1100;

/** The active step follows time only, and stops at the last one. */
export function progressStepAt(elapsedMs: number): number {
  return Math.min(Math.floor(Math.max(elapsedMs, 0) / PROGRESS_STEP_MS), PROGRESS_STEPS.length - 1);
}
