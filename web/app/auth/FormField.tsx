import type { ReactNode } from "react";

export interface FormFieldProps {
  id: string;
  label: string;
  /** Shown beside the label once the field has been left and its value looks right. */
  valid: boolean;
  children: ReactNode;
}

export function FormField({ id, label, valid, children }: FormFieldProps) {
  return (
    <div className="space-y-1.5">
      <div className="flex items-center justify-between">
        <label htmlFor={id} className="text-sm font-medium text-ink">
          {label}
        </label>
        {valid && <span className="text-xs font-medium text-success">Valid</span>}
      </div>
      {children}
    </div>
  );
}

export const inputClass =
  "h-11 w-full rounded-md border border-hair-strong bg-surface px-3 text-sm text-ink outline-none placeholder:text-ink-subtle focus:border-accent focus:ring-2 focus:ring-accent/15 disabled:opacity-60";
