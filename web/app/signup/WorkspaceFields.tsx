import { cn } from "../ui/cn";
import { inputClass } from "../auth/FormField";
import type { NameCheckState } from "./nameCheck";
import { orgNameError } from "./signupRules";

export const TEAM_SIZES: readonly { value: string; hint: string }[] = [
  { value: "1-5", hint: "Just me or small team" },
  { value: "6-20", hint: "Growing team" },
  { value: "21-100", hint: "Medium company" },
  { value: "100+", hint: "Large organization" },
];

/** Where workspace addresses live; only shown, never requested. */
export const WORKSPACE_ADDRESS = "corvane.app/";

export interface WorkspaceFieldsProps {
  orgName: string;
  teamSize: string;
  check: NameCheckState;
  onNameChange(name: string): void;
  onTeamSizeChange(size: string): void;
}

/** The create path shared by the sign-up wizard and the organization dialog. */
export function WorkspaceFields({ orgName, teamSize, check, onNameChange, onTeamSizeChange }: WorkspaceFieldsProps) {
  const showUrl = orgName.trim() !== "" && orgNameError(orgName) === null;
  return (
    <div className="space-y-4">
      <div className="space-y-1.5">
        <label htmlFor="org-name" className="text-sm font-medium">
          Organization name
        </label>
        <input id="org-name" autoFocus className={inputClass} placeholder="Acme Inc" value={orgName} onChange={(e) => onNameChange(e.target.value)} />
        {showUrl && (
          <div className="space-y-1 text-xs" aria-live="polite">
            <p className="text-ink-muted">
              Your workspace URL: {WORKSPACE_ADDRESS}
              <span className="font-medium text-ink">{check.slug}</span>
            </p>
            {check.checking && <p className="text-ink-muted">Checking availability…</p>}
            {!check.checking && check.checked && check.available === true && (
              <p className="text-success">{check.message || "Workspace URL is available"}</p>
            )}
            {!check.checking && check.checked && check.available === false && (
              <div className="space-y-1">
                <p className="text-danger">{check.message || "That workspace URL is not available."}</p>
                <div className="flex flex-wrap gap-1">
                  {check.suggestions.map((s) => (
                    <button
                      key={s.slug}
                      type="button"
                      className="rounded-full border border-hair px-2 py-0.5 text-xs hover:bg-accent-soft"
                      onClick={() => onNameChange(s.name)}
                    >
                      {s.name}
                    </button>
                  ))}
                </div>
              </div>
            )}
            {!check.checking && check.checked && check.available === null && check.message && (
              <p className="text-ink-muted">{check.message}</p>
            )}
          </div>
        )}
      </div>
      <fieldset className="space-y-2">
        <legend className="text-sm font-medium">How many people are on your team?</legend>
        <div className="grid grid-cols-2 gap-2">
          {TEAM_SIZES.map((size) => (
            <button
              key={size.value}
              type="button"
              aria-pressed={teamSize === size.value}
              onClick={() => onTeamSizeChange(size.value)}
              className={cn(
                "rounded-md border p-3 text-left text-sm",
                teamSize === size.value ? "border-accent bg-accent-soft" : "border-hair hover:bg-accent-soft",
              )}
            >
              <span className="block font-medium">{size.value}</span>
              <span className="block text-xs text-ink-muted">{size.hint}</span>
            </button>
          ))}
        </div>
      </fieldset>
    </div>
  );
}
