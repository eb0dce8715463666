// The workspace-switch splash. `showOrgSwitchSplash` is also serialised into
// the index document as an inline script (see vite.config.ts) so the splash
// is up before the interface bundle loads; it must therefore stay
// self-contained: no imports, no references outside its own body.

export const ORG_SWITCHING_KEY = "orgSwitching";
export const SPLASH_ELEMENT_ID = "org-switch-splash";

export interface OrgSwitchingRecord {
  orgName: string | null;
  bgColor: string;
  isDark: boolean;
}

/** Shows the splash for the stored "orgSwitching" text; does nothing when it is absent. */
export function showOrgSwitchSplash(doc: Document, raw: string | null): boolean {
  if (raw === null) return false;
  const splash = doc.getElementById("org-switch-splash");
  if (!splash) return false;
  let record: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(raw);
    if (parsed && typeof parsed === "object") record = parsed as Record<string, unknown>;
  } catch {
    // A damaged entry still means a switch is in progress: show the generic text.
  }
  const orgName = typeof record.orgName === "string" ? record.orgName.trim() : "";
  const isDark = record.isDark !== false;
  const bgColor = typeof record.bgColor === "string" && record.bgColor.trim() !== "" ? record.bgColor : "#09090b";

  if (!doc.getElementById("org-switch-splash-keyframes")) {
    const style = doc.createElement("style");
    style.id = "org-switch-splash-keyframes";
    style.textContent = "@keyframes org-switch-splash-pulse{0%,100%{opacity:0.6}50%{opacity:1}}";
    (doc.head || doc.documentElement).appendChild(style);
  }
  const s = splash.style;
  s.position = "fixed";
  s.inset = "0";
  s.zIndex = "9999";
  s.display = "flex";
  s.alignItems = "center";
  s.justifyContent = "center";
  // Set through the style object: an invalid stored colour is dropped (the
  // default stays) and cannot smuggle in other declarations.
  s.background = "#09090b";
  s.background = bgColor;

  const text = doc.createElement("div");
  text.textContent = orgName ? "Switching to " + orgName + "..." : "Switching workspace...";
  text.style.fontFamily = 'system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
  text.style.fontSize = "16px";
  text.style.fontWeight = "500";
  text.style.color = isDark ? "rgba(255,255,255,0.8)" : "rgba(0,0,0,0.7)";
  text.style.animation = "org-switch-splash-pulse 1.5s ease-in-out infinite";
  splash.replaceChildren(text);
  return true;
}

export function hideOrgSwitchSplash(doc: Document): void {
  const splash = doc.getElementById(SPLASH_ELEMENT_ID);
  if (!splash) return;
  splash.style.display = "none";
  splash.replaceChildren();
}

/** Shows the splash for a switch started inside the running interface. */
export function showOrgSwitchSplashFor(doc: Document, record: OrgSwitchingRecord): void {
  showOrgSwitchSplash(doc, JSON.stringify(record));
}

/**
 * Called once when the interface starts: a switch that survived into this
 * run is over, so drop its marker and let the splash go a moment later.
 */
export function scheduleSplashDismissal(doc: Document, storage: Storage): void {
  setTimeout(() => {
    if (storage.getItem(ORG_SWITCHING_KEY) === null) return;
    storage.removeItem(ORG_SWITCHING_KEY);
    setTimeout(() => hideOrgSwitchSplash(doc), 300);
  }, 100);
}

/** The inline script of the index document. */
export function inlineSplashScript(): string {
  return (
    "(function(){try{(" +
    showOrgSwitchSplash.toString() +
    ')(document,window.localStorage.getItem("orgSwitching"));}catch(e){}})();'
  );
}
