/** The five addresses the interface talks to; their values are deployment settings. */
export interface ServiceAddresses {
  baseApiUrl: string;
  baseWsUrl: string;
  chatApiUrl: string;
  chatWsUrl: string;
  cdnBaseUrl: string;
}

export interface PageLocation {
  protocol: string;
  origin: string;
}

/**
 * A build made to be served by the service itself (the end-to-end build) may
 * follow the page's own origin, so one bundle works against services on any
 * port. Each address keeps its path and moves to the page's host; sockets use
 * ws/wss to match http/https. Inside the desktop host the page comes from the
 * host's own scheme, which names no service, so the built-in addresses stay.
 */
export function resolveServiceAddresses(
  built: ServiceAddresses,
  followPageOrigin: boolean,
  page: PageLocation | null,
): ServiceAddresses {
  if (!followPageOrigin || !page || (page.protocol !== "http:" && page.protocol !== "https:")) return built;
  const socketOrigin = page.origin.replace(/^http/, "ws");
  const move = (address: string, origin: string): string => {
    const url = new URL(address);
    return `${origin}${url.pathname === "/" ? "" : url.pathname}${url.search}`;
  };
  return {
    baseApiUrl: move(built.baseApiUrl, page.origin),
    baseWsUrl: move(built.baseWsUrl, socketOrigin),
    chatApiUrl: move(built.chatApiUrl, page.origin),
    chatWsUrl: move(built.chatWsUrl, socketOrigin),
    cdnBaseUrl: move(built.cdnBaseUrl, page.origin),
  };
}
