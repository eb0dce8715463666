// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { createHarness } from "./testKit";
import { useRealtimeStatus } from "./useRealtimeStatus";

describe("useRealtimeStatus", () => {
  it("follows the connection through its states", () => {
    const { client, latest } = createHarness();
    const { result } = renderHook(() => useRealtimeStatus(client));
    expect(result.current).toEqual({ state: "idle" });
    act(() => client.connect("token"));
    expect(result.current).toEqual({ state: "connecting" });
    act(() => latest().authenticate());
    expect(result.current).toEqual({ state: "authenticated" });
    act(() => latest().serverClose(1006));
    expect(result.current).toEqual({ state: "reconnecting", attempt: 1 });
    act(() => client.dispose());
    expect(result.current).toEqual({ state: "closed" });
  });
});
