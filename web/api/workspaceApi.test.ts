import { afterEach, describe, expect, it, vi } from "vitest";
import { fetchUserOrganizations, parseUserOrganizations } from "./workspaceApi";

afterEach(() => vi.unstubAllGlobals());

describe("user organizations", () => {
  it("skips and logs only a malformed entry", () => {
    const log = { warn: vi.fn() };
    const answer = {
      orgs: [{ id: "o1", name: "Acme", role: "owner" }, { name: "no id" }, { id: 7, name: "Beta" }],
      repairNeededOrganizations: ["x"],
    };
    expect(parseUserOrganizations(answer, log)).toEqual({
      orgs: [
        { id: "o1", name: "Acme", role: "owner" },
        { id: "7", name: "Beta" },
      ],
      repairNeededOrganizations: [],
    });
    expect(log.warn).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["no orgs list", { repairNeededOrganizations: [] }],
    ["orgs that are not a list", { orgs: { o1: "Acme" } }],
    ["not a record", "<html>"],
  ])("fails on an answer with %s instead of reading it as no organizations", (_name, answer) => {
    expect(() => parseUserOrganizations(answer)).toThrow();
  });

  it("raises the one error type with the caller's fallback", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 502 })));
    await expect(fetchUserOrganizations("tok")).rejects.toMatchObject({
      name: "CorvaneApiError",
      status: 502,
      message: "Failed to load user organizations",
    });
    await expect(fetchUserOrganizations("tok", "Failed to load your workspaces.")).rejects.toMatchObject({
      message: "Failed to load your workspaces.",
    });
  });
});
