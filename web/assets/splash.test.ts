// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { inlineSplashScript, scheduleSplashDismissal, showOrgSwitchSplash } from "./splash";

function splash(): HTMLElement {
  const element = document.getElementById("org-switch-splash");
  if (!element) throw new Error("no splash element");
  return element;
}

beforeEach(() => {
  document.body.innerHTML = '<div id="org-switch-splash" style="display: none"></div><div id="root"></div>';
  document.head.innerHTML = "";
  localStorage.clear();
});

afterEach(() => vi.useRealTimers());

describe("showOrgSwitchSplash", () => {
  it("shows the organization's name in light colours over the default background", () => {
    expect(showOrgSwitchSplash(document, JSON.stringify({ orgName: "Acme", isDark: false }))).toBe(true);
    const element = splash();
    const text = element.firstElementChild as HTMLElement;
    expect(element.style.display).toBe("flex");
    expect(element.style.position).toBe("fixed");
    expect(element.style.zIndex).toBe("9999");
    expect(element.style.background).toBe("rgb(9, 9, 11)");
    expect(text.textContent).toBe("Switching to Acme...");
    expect(text.style.color).toBe("rgba(0, 0, 0, 0.7)");
    expect(text.style.fontSize).toBe("16px");
    expect(text.style.fontWeight).toBe("500");
    expect(text.style.animation).toContain("1.5s");
    expect(text.style.animation).toContain("infinite");
    expect(document.getElementById("org-switch-splash-keyframes")?.textContent).toContain("opacity:0.6");
  });

  it.each<[string, string, string, string]>([
    ["no orgName, dark by default", "{}", "Switching workspace...", "rgba(255, 255, 255, 0.8)"],
    ["empty orgName, isDark not exactly false", JSON.stringify({ orgName: "", isDark: 0 }), "Switching workspace...", "rgba(255, 255, 255, 0.8)"],
    ["unreadable entry", "{oops", "Switching workspace...", "rgba(255, 255, 255, 0.8)"],
  ])("%s", (_name, raw, message, color) => {
    showOrgSwitchSplash(document, raw);
    const text = splash().firstElementChild as HTMLElement;
    expect(text.textContent).toBe(message);
    expect(text.style.color).toBe(color);
  });

  it("uses the stored background and ignores one that is not a colour", () => {
    showOrgSwitchSplash(document, JSON.stringify({ bgColor: "rgb(1, 2, 3)" }));
    expect(splash().style.background).toBe("rgb(1, 2, 3)");
    showOrgSwitchSplash(document, JSON.stringify({ bgColor: "red; position: static" }));
    expect(splash().style.background).toBe("rgb(9, 9, 11)");
    expect(splash().style.position).toBe("fixed");
  });

  it("stays hidden without an entry", () => {
    expect(showOrgSwitchSplash(document, null)).toBe(false);
    expect(splash().style.display).toBe("none");
  });
});

describe("inline script", () => {
  it("shows the splash from storage on its own", () => {
    localStorage.setItem("orgSwitching", JSON.stringify({ orgName: "Beta" }));
    new Function(inlineSplashScript())();
    expect(splash().textContent).toBe("Switching to Beta...");
  });
});

describe("scheduleSplashDismissal", () => {
  it("removes the entry after 100 ms and hides the splash 300 ms later", () => {
    vi.useFakeTimers();
    localStorage.setItem("orgSwitching", JSON.stringify({ orgName: "Acme" }));
    showOrgSwitchSplash(document, localStorage.getItem("orgSwitching"));
    scheduleSplashDismissal(document, localStorage);
    vi.advanceTimersByTime(99);
    expect(localStorage.getItem("orgSwitching")).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(localStorage.getItem("orgSwitching")).toBeNull();
    vi.advanceTimersByTime(299);
    expect(splash().style.display).toBe("flex");
    vi.advanceTimersByTime(1);
    expect(splash().style.display).toBe("none");
  });
});
