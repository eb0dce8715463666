// Gzip sizes of the built interface's scripts: what the sign-in screen loads, what the
// workspace's first screen loads, the whole build, and each chunk loaded later.
// Usage: node bundle-sizes.mjs <dist folder>
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

const dist = process.argv[2];
if (!dist) throw new Error("usage: bundle-sizes.mjs <dist folder>");
const assets = path.join(dist, "assets");
const scripts = readdirSync(assets).filter((name) => name.endsWith(".js"));
const text = new Map(scripts.map((name) => [name, readFileSync(path.join(assets, name), "utf8")]));
const gzip = (name) => gzipSync(readFileSync(path.join(assets, name))).length;

/** The chunks a chunk imports statically: they load with it, before it runs. */
function staticImports(name) {
  const found = new Set();
  for (const match of (text.get(name) ?? "").matchAll(/(?:from|import)\s*["']\.\/([^"']+\.js)["']/g)) found.add(match[1]);
  return found;
}

function closure(roots) {
  const seen = new Set();
  const queue = [...roots];
  while (queue.length > 0) {
    const name = queue.pop();
    if (seen.has(name) || !text.has(name)) continue;
    seen.add(name);
    queue.push(...staticImports(name));
  }
  return seen;
}

const html = readFileSync(path.join(dist, "index.html"), "utf8");
const entries = [...html.matchAll(/<script[^>]+src="\/assets\/([^"]+\.js)"/g)].map((match) => match[1]);
const preloads = [...html.matchAll(/<link[^>]+rel="modulepreload"[^>]+href="\/assets\/([^"]+\.js)"/g)].map((match) => match[1]);
const chunk = (prefix) => scripts.find((name) => name.startsWith(`${prefix}-`));

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const total = (names) => [...names].reduce((sum, name) => sum + gzip(name), 0);
const start = closure([...entries, ...preloads]);

function screen(label, ...prefixes) {
  // The route fetches these chunks together; without a chunk of its own a screen is part
  // of what the index document loads.
  const pages = prefixes.map(chunk).filter((name) => name !== undefined);
  const loaded = closure([...start, ...pages]);
  const files = [...loaded].sort((a, b) => gzip(b) - gzip(a)).map((name) => `${name} ${kib(gzip(name))}`);
  console.log(`bundle: ${label} scripts (gzip): ${kib(total(loaded))} in ${loaded.size} files [${files.join(", ")}]`);
  return loaded;
}

screen("sign-in screen", "LoginPage");
const workspace = screen("workspace first screen", "WorkspacePage", "workspaceWiring");
console.log(`bundle: whole build scripts (gzip): ${kib(total(scripts))} in ${scripts.length} files`);
const later = scripts.filter((name) => !workspace.has(name)).sort((a, b) => gzip(b) - gzip(a));
for (const name of later.slice(0, 12)) console.log(`bundle:   loaded on first use: ${name} ${kib(gzip(name))}`);
