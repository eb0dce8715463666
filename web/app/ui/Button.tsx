import type { ButtonHTMLAttributes } from "react";
import { cn } from "./cn";

type Variant = "primary" | "secondary" | "ghost" | "link" | "danger";

const variants: Record<Variant, string> = {
  primary: "bg-accent text-ink-inverse hover:bg-accent-hover active:bg-accent-pressed",
  secondary: "bg-surface-sunken text-ink border border-hair hover:bg-accent-soft",
  ghost: "text-ink-muted hover:bg-accent-soft hover:text-ink",
  link: "text-ink underline-offset-4 hover:underline px-0 h-auto",
  danger: "bg-danger text-white hover:opacity-90",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: Variant;
}

export function Button({ variant = "primary", className, type = "button", ...props }: ButtonProps) {
  return (
    <button
      type={type}
      className={cn(
        "inline-flex h-10 items-center justify-center gap-2 rounded-md px-4 text-sm font-medium transition-colors",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent",
        "disabled:pointer-events-none disabled:opacity-50",
        variants[variant],
        className,
      )}
      {...props}
    />
  );
}
