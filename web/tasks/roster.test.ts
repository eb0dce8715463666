import { describe, expect, it } from "vitest";
import { buildRoster, displayName, initials, isOverdue } from "./roster";

describe("roster", () => {
  it("names and initials fall back to the e-mail address", () => {
    expect(displayName({ id: "1", first_name: " Ada ", last_name: "Lovelace" })).toBe("Ada Lovelace");
    expect(displayName({ id: "2", first_name: "", last_name: " ", email: "x@y.test" })).toBe("x@y.test");
    expect(initials({ id: "1", first_name: "ada", last_name: "lovelace" })).toBe("AL");
    expect(initials({ id: "2", first_name: "", email: "x@y.test" })).toBe("X");
  });

  it("adds the current user when missing and sorts by display name", () => {
    const roster = buildRoster([{ id: "g", first_name: "Grace" }, { id: "a", first_name: "ada" }], { id: "z", first_name: "Bob" });
    expect(roster.map((p) => p.id)).toEqual(["a", "z", "g"]);
  });

  it("a due date is overdue only after the end of its local day", () => {
    const due = new Date(2026, 4, 10, 0, 0).getTime();
    expect(isOverdue(due, new Date(2026, 4, 10, 23, 59, 59).getTime())).toBe(false);
    expect(isOverdue(due, new Date(2026, 4, 11, 0, 0, 0).getTime())).toBe(true);
  });
});
