import { describe, expect, it } from "vitest";
import { resolveServiceAddresses, type ServiceAddresses } from "./serviceAddresses";

const built: ServiceAddresses = {
  baseApiUrl: "http://127.0.0.1:18787/main",
  baseWsUrl: "ws://127.0.0.1:18787/main/ws",
  chatApiUrl: "http://127.0.0.1:18787/chat",
  chatWsUrl: "ws://127.0.0.1:18787/chat/ws",
  cdnBaseUrl: "http://127.0.0.1:18787/cdn",
};

describe("service addresses", () => {
  it("moves every address to the page's origin, sockets to the matching ws scheme", () => {
    expect(resolveServiceAddresses(built, true, { protocol: "http:", origin: "http://127.0.0.1:19001" })).toEqual({
      baseApiUrl: "http://127.0.0.1:19001/main",
      baseWsUrl: "ws://127.0.0.1:19001/main/ws",
      chatApiUrl: "http://127.0.0.1:19001/chat",
      chatWsUrl: "ws://127.0.0.1:19001/chat/ws",
      cdnBaseUrl: "http://127.0.0.1:19001/cdn",
    });
    expect(resolveServiceAddresses(built, true, { protocol: "https:", origin: "https://corvane.test" })).toMatchObject({
      chatApiUrl: "https://corvane.test/chat",
      chatWsUrl: "wss://corvane.test/chat/ws",
    });
  });

  it.each([
    ["the setting is off", false, { protocol: "http:", origin: "http://127.0.0.1:19001" }],
    ["the desktop host serves the page", true, { protocol: "corvane:", origin: "null" }],
    ["there is no page", true, null],
  ])("keeps the built addresses when %s", (_name, follow, page) => {
    expect(resolveServiceAddresses(built, follow, page)).toEqual(built);
  });
});
