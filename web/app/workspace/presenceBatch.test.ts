// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { workspaceActions, workspaceStore } from "./workspaceStore";
import type { WorkspaceMember } from "../../api/workspaceApi";

describe("presence batches in the workspace store", () => {
  afterEach(() => workspaceActions.reset());

  it("keeps the same member array for a batch that changes nothing, and a new one for a real change", () => {
    workspaceActions.membersLoaded([{ id: "u-1" }, { id: "u-2" }] as WorkspaceMember[]);
    workspaceActions.applyPresence([{ userId: "u-1", presence: "online" }]);
    const members = workspaceStore.getState().members;
    workspaceActions.applyPresence([{ userId: "u-1", presence: "online" }]);
    expect(workspaceStore.getState().members).toBe(members);
    workspaceActions.applyPresence([{ userId: "u-2", presence: "away" }]);
    expect(workspaceStore.getState().members).not.toBe(members);
    expect(workspaceStore.getState().members[0]).toBe(members[0]);
  });
});
