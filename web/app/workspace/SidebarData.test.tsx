// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useSidebarData } from "./SidebarData";

function Reader() {
  useSidebarData();
  return null;
}

describe("sidebar data", () => {
  it("cannot be read outside the frame's provider", () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Reader />)).toThrow("useSidebarData must be used within a SidebarDataProvider");
    quiet.mockRestore();
  });
});
