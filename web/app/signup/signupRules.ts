// The sign-up wizard's rules, shared with the organization dialog and the
// password reset screen. Pure: no React, no requests.

export function emailError(raw: string): string | null {
  const email = raw.trim();
  if (!email) return "Email is required";
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) ? null : "Please enter a valid email address";
}

export function nameError(raw: string): string | null {
  return raw.trim().length < 2 ? "Name must be at least 2 characters" : null;
}

export function passwordError(password: string): string | null {
  return password.length < 6 ? "Password must be at least 6 characters" : null;
}

export function confirmPasswordError(password: string, confirm: string): string | null {
  if (!confirm) return "Confirm password is required";
  return confirm === password ? null : "Passwords do not match";
}

export function orgNameError(raw: string): string | null {
  const length = raw.trim().length;
  if (length < 2) return "Organization name must be at least 2 characters";
  if (length > 50) return "Organization name must be less than 50 characters";
  return null;
}

export function workspaceSlug(name: string): string {
  return name
    .toLowerCase()
    .trim()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

export function systemTimezone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "America/New_York";
  } catch {
    return "America/New_York";
  }
}

export interface PasswordStrength {
  score: number;
  label: string;
  feedback: string;
}

const STRENGTH_LABELS = ["Very weak", "Weak", "Fair", "Good", "Strong"] as const;
const STRENGTH_FEEDBACK = [
  "Add length and more variety so this is harder to guess.",
  "Add length and more variety so this is harder to guess.",
  "Add another character type or a symbol to strengthen it.",
  "This is decent. A symbol or longer phrase would make it stronger.",
  "Strong password. Keep it unique to Corvane.",
] as const;

export function passwordStrength(password: string): PasswordStrength {
  if (!password) {
    return { score: 0, label: "Very weak", feedback: "Use at least 8 characters with a mix of cases, numbers, and symbols." };
  }
  const score = [
    password.length >= 8,
    /[a-z]/.test(password) && /[A-Z]/.test(password),
    /[0-9]/.test(password),
    /[^A-Za-z0-9]/.test(password),
  ].filter(Boolean).length;
  return { score, label: STRENGTH_LABELS[score] ?? "Very weak", feedback: STRENGTH_FEEDBACK[score] ?? "" };
}

export const FREE_MAIL_DOMAINS: readonly string[] = [
  "gmail.com",
  "googlemail.com",
  "yahoo.com",
  "ymail.com",
  "hotmail.com",
  "outlook.com",
  "live.com",
  "msn.com",
  "aol.com",
  "icloud.com",
  "me.com",
  "mac.com",
  "proton.me",
  "protonmail.com",
  "gmx.com",
  "mail.com",
  "zoho.com",
  "yandex.com",
  "hey.com",
];

export function isFreeMail(email: string): boolean {
  const at = email.lastIndexOf("@");
  return at >= 0 && FREE_MAIL_DOMAINS.includes(email.slice(at + 1).trim().toLowerCase());
}

export type SignupFlow = "new-workspace" | "invitation" | "accept-invite";
export type StepNumber = 1 | 2 | 3 | 4 | 5;

const FLOW_STEPS: Record<SignupFlow, readonly StepNumber[]> = {
  "new-workspace": [1, 2, 3, 4, 5],
  invitation: [1, 2, 4, 5],
  "accept-invite": [1, 2],
};

export const STEP_LABELS: Record<StepNumber, string> = { 1: "Email", 2: "Profile", 3: "Workspace", 4: "Survey", 5: "Invite" };

export function signupFlow(hasInvitation: boolean, flowParam: string | null): SignupFlow {
  if (!hasInvitation) return "new-workspace";
  return flowParam === "acceptInvite" ? "accept-invite" : "invitation";
}

export function flowSteps(flow: SignupFlow): readonly StepNumber[] {
  return FLOW_STEPS[flow];
}

export function nextStep(flow: SignupFlow, step: StepNumber): StepNumber | null {
  const steps = FLOW_STEPS[flow];
  return steps[steps.indexOf(step) + 1] ?? null;
}

export function previousStep(flow: SignupFlow, step: StepNumber): StepNumber | null {
  const steps = FLOW_STEPS[flow];
  const index = steps.indexOf(step);
  return index > 0 ? (steps[index - 1] ?? null) : null;
}

export interface StepIndicator {
  labels: string[];
  states: ("done" | "current" | "upcoming")[];
  /** Share of the bar filled, 0 to 1. */
  progress: number;
}

export function stepIndicator(flow: SignupFlow, step: StepNumber): StepIndicator {
  const steps = FLOW_STEPS[flow];
  const position = Math.max(0, steps.indexOf(step)) + 1;
  return {
    labels: steps.map((s) => STEP_LABELS[s]),
    states: steps.map((_, i) => (i + 1 < position ? "done" : i + 1 === position ? "current" : "upcoming")),
    progress: steps.length > 1 ? (position - 1) / (steps.length - 1) : 1,
  };
}
