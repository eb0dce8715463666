// The address a link gets from the "Enter URL:" answer. A bare "example.com"
// would otherwise resolve against the interface's own origin.

const ALLOWED_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);
const HAS_SCHEME = /^[a-z][a-z\d+.-]*:/i;

/** The address to link to, or null when the answer is blank or names a scheme we do not link. */
export function linkAddress(answer: string): string | null {
  const text = answer.trim();
  if (text === "") return null;
  // "localhost:3000" has the shape of a scheme but means a host; "//host" means https too.
  const candidate = HAS_SCHEME.test(text) && !/^[\w.-]+:\d/.test(text) ? text : `https://${text.replace(/^\/\//, "")}`;
  let url: URL;
  try {
    url = new URL(candidate);
  } catch {
    return null;
  }
  return ALLOWED_SCHEMES.has(url.protocol) ? candidate : null;
}
