import { afterEach, describe, expect, it, vi } from "vitest";
import {
  installWorkspaceIntegrations,
  missingWorkspaceIntegrations,
  resetWorkspaceIntegrations,
  workspaceIntegrations,
} from "./integrations";

afterEach(() => resetWorkspaceIntegrations());

describe("workspace integrations", () => {
  it("fails loudly for an entry nobody installed, and lists it", () => {
    expect(() => workspaceIntegrations.catchUpOpenChannel()).toThrow('"catchUpOpenChannel" was never installed');
    expect(missingWorkspaceIntegrations()).toContain("catchUpOpenChannel");
  });

  it("calls the installed entry, which may be installed only once", () => {
    const catchUp = vi.fn();
    installWorkspaceIntegrations({ catchUpOpenChannel: catchUp });
    workspaceIntegrations.catchUpOpenChannel();
    expect(catchUp).toHaveBeenCalledOnce();
    expect(missingWorkspaceIntegrations()).not.toContain("catchUpOpenChannel");
    expect(() => installWorkspaceIntegrations({ catchUpOpenChannel: vi.fn() })).toThrow("installed twice");
  });
});
