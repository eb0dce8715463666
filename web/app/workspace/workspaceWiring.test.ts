// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { missingWorkspaceIntegrations, resetWorkspaceIntegrations } from "./integrations";
import { installWorkspaceWiring } from "./workspaceWiring";

afterEach(() => resetWorkspaceIntegrations());

describe("workspace wiring", () => {
  it("installs every entry the frame calls, once however often the workspace is entered", () => {
    expect(missingWorkspaceIntegrations().length).toBeGreaterThan(0);
    installWorkspaceWiring();
    expect(missingWorkspaceIntegrations()).toEqual([]);
    // A second entry must not install again (that throws in development builds).
    expect(() => installWorkspaceWiring()).not.toThrow();
    expect(missingWorkspaceIntegrations()).toEqual([]);
  });
});
