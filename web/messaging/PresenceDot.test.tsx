// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { PresenceDot } from "./PresenceDot";
import type { PresenceValue } from "./presence";

afterEach(cleanup);

describe("PresenceDot", () => {
  it.each<[PresenceValue, "sidebar" | "panel", string | null]>([
    ["online", "sidebar", "bg-success"],
    ["away", "panel", "bg-warning"],
    ["offline", "sidebar", "border-presence-offline"],
    ["unknown", "sidebar", "border-presence-offline"],
    ["offline", "panel", null],
    ["unknown", "panel", null],
  ])("%s in the %s", (presence, variant, expectedClass) => {
    const { container } = render(<PresenceDot presence={presence} variant={variant} />);
    const dot = container.querySelector("[data-presence]");
    if (expectedClass === null) expect(dot).toBeNull();
    else expect(dot?.className).toContain(expectedClass);
  });
});
