/** The profile dialogs' input rules and display texts. */

export const MIN_PASSWORD_LENGTH = 6;

export interface NameErrors {
  firstName?: string;
  lastName?: string;
}

function nameError(value: string, label: "First name" | "Last name"): string | undefined {
  if (value === "") return `${label} is required`;
  if (value.trim() === "") return `${label} cannot be empty`;
  return undefined;
}

/** Errors to show under the name fields; an empty record lets the save go ahead. */
export function nameErrors(firstName: string, lastName: string): NameErrors {
  const errors: NameErrors = {};
  const first = nameError(firstName, "First name");
  const last = nameError(lastName, "Last name");
  if (first) errors.firstName = first;
  if (last) errors.lastName = last;
  return errors;
}

/** First letter of the first name and of the last name. */
export function profileInitials(firstName: string, lastName: string): string {
  const letter = (name: string) => Array.from(name.trim())[0] ?? "";
  return (letter(firstName) + letter(lastName)).toUpperCase();
}

export interface PasswordChecks {
  /** The "Valid" marker on the new password. */
  valid: boolean;
  /** The "Match" marker on the confirmation. */
  match: boolean;
  canSubmit: boolean;
}

export function passwordChecks(current: string, next: string, confirmation: string): PasswordChecks {
  const valid = next.length >= MIN_PASSWORD_LENGTH;
  const match = confirmation !== "" && confirmation === next;
  return { valid, match, canSubmit: current !== "" && valid && match };
}
