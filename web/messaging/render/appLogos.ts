import github from "../../assets/app-logos/github.svg";
import googleCalendar from "../../assets/app-logos/google-calendar.svg";
import railway from "../../assets/app-logos/railway.svg";
import vercel from "../../assets/app-logos/vercel.svg";

// Shipped with the interface: a message naming an app must not make us fetch anything.
const LOGOS: Readonly<Record<string, string>> = {
  GitHub: github,
  "Google Calendar": googleCalendar,
  Vercel: vercel,
  Railway: railway,
};

export function appLogoFor(name: string | null | undefined): string | null {
  return (name && Object.hasOwn(LOGOS, name) ? LOGOS[name] : null) ?? null;
}
