import { describe, expect, it } from "vitest";
import { providerInfo } from "./providers";
import { cleanedAddress, readReturn } from "./returnParams";

describe("readReturn", () => {
  it.each([
    { name: "GitHub with the address's state", key: "github" as const, search: "?view=apps&installation_id=42&setup_action=install&state=s1", hash: "", stored: null, expected: { kind: "finish", body: { state: "s1", installationId: "42" } } },
    { name: "GitHub falls back to the stored state", key: "github" as const, search: "?installation_id=42", hash: "", stored: "st", expected: { kind: "finish", body: { state: "st", installationId: "42" } } },
    { name: "GitHub with another setup action", key: "github" as const, search: "?installation_id=42&setup_action=request&state=s", hash: "", stored: null, expected: { kind: "none" } },
    { name: "GitHub without any state", key: "github" as const, search: "?installation_id=42", hash: "", stored: null, expected: { kind: "none" } },
    { name: "Drive with the stored state", key: "google_drive" as const, search: "?code=c&state=s&scope=x", hash: "", stored: "s", expected: { kind: "finish", body: { state: "s", code: "c" } } },
    { name: "Drive with a forged state", key: "google_drive" as const, search: "?code=c&state=forged", hash: "", stored: "s", expected: { kind: "none" } },
    { name: "Vercel without a stored state", key: "vercel" as const, search: "?code=c&state=s", hash: "", stored: null, expected: { kind: "none" } },
    { name: "Trello token in the fragment", key: "trello" as const, search: "?view=apps&trelloState=t", hash: "#token=tok", stored: "t", expected: { kind: "finish", body: { state: "t", token: "tok" } } },
    { name: "Trello mismatch", key: "trello" as const, search: "?trelloState=other", hash: "#token=tok", stored: "t", expected: { kind: "none" } },
    { name: "Trello refusal", key: "trello" as const, search: "?trelloState=t", hash: "#error=Token%20request%20rejected", stored: "t", expected: { kind: "error", message: "Token request rejected" } },
    { name: "another provider's return is not Railway's", key: "railway" as const, search: "?installation_id=1&state=s", hash: "", stored: "s", expected: { kind: "none" } },
  ])("$name", ({ key, search, hash, stored, expected }) => {
    expect(readReturn(providerInfo(key), search, hash, stored)).toEqual(expected);
  });
});

describe("cleanedAddress", () => {
  it.each([
    ["github", "http://h/w?view=apps&installation_id=1&setup_action=install&state=s", "/w?view=apps"],
    ["google_calendar", "http://h/w?view=apps&code=c&scope=x&state=s&authuser=0&prompt=consent", "/w?view=apps"],
    ["vercel", "http://h/w?view=apps&code=c&scope=x&state=s&keep=1", "/w?view=apps&keep=1"],
    ["trello", "http://h/w?view=apps&trelloState=t#token=tok", "/w?view=apps"],
  ] as const)("%s", (key, href, expected) => {
    expect(cleanedAddress(providerInfo(key), href)).toBe(expected);
  });
});
