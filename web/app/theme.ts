import { THEME_KEY } from "../api/session/storage";

export type Theme = "light" | "dark";

export function applyThemeClass(theme: Theme): void {
  document.documentElement.classList.toggle("dark", theme === "dark");
}

/** At start the sign-in screens follow the stored theme, dark when none is stored yet. */
export function applyInitialTheme(): void {
  const stored = localStorage.getItem(THEME_KEY);
  applyThemeClass(stored === null || stored === "dark" ? "dark" : "light");
}

/** The workspace starts light when nothing is stored. */
export function storedWorkspaceTheme(): Theme {
  return localStorage.getItem(THEME_KEY) === "dark" ? "dark" : "light";
}

export function isDarkThemeActive(): boolean {
  return document.documentElement.classList.contains("dark");
}
