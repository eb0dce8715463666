// Run in a web view (the desktop host's test hook or the bare window) as the body of an
// async function, on the sign-in screen of an interface that talks to __ORIGIN__.
// Signs in as Ada, opens Demo Co, holds the whole #history channel in the list (its
// bootstrap answers every message), scrolls to the top and back, and answers a summary.
try {
  const origin = "__ORIGIN__";
  const until = async (what, test, ms = 120000) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = test();
      if (value) return value;
      if (Date.now() > end) throw new Error("timed out waiting for " + what + " at " + location.pathname);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const type = (input, text) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  // A button's name without what is hidden from its accessible name (an unread badge).
  const nameOf = (b) => {
    const named = b.cloneNode(true);
    named.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
    return named.textContent.trim();
  };
  const button = (test) => [...document.querySelectorAll("button")].find((b) => test(nameOf(b)));

  await until("the sign-in screen", () => document.getElementById("login-email"));
  const all = new Map();
  let historyId = null;
  let newest = null;

  type(document.getElementById("login-email"), "ada@demo.test");
  type(document.getElementById("login-password"), "__PASSWORD__");
  button((t) => t === "Sign in").click();
  await until("the workspace chooser", () => button((t) => t.includes("Demo Co")));
  button((t) => t.includes("Demo Co")).click();
  await until("an open channel", () => new URLSearchParams(location.search).get("channelId"));
  // Choosing the workspace issues the session for it: read the token only now.
  const auth = { Authorization: "Bearer " + localStorage.getItem("token") };
  const list = await fetch(origin + "/chat/channels", { headers: auth }).then((r) => r.json());
  historyId = list.channels.find((c) => c.name === "history").id;
  const seq = (m) => (typeof m.id === "number" ? m.id : Number(m.message_seq || 0) || 0);
  let page = await fetch(origin + "/chat/channels/" + historyId + "/bootstrap", { headers: auth }).then((r) => r.json());
  for (;;) {
    for (const m of page.messages) all.set(String(m.id), m);
    if (!page.hasMore || page.messages.length === 0) break;
    const oldest = Math.min(...page.messages.map(seq).filter((v) => v > 0));
    page = await fetch(origin + "/chat/channels/" + historyId + "/messages/paginated?beforeSeq=" + oldest + "&limit=100", { headers: auth }).then((r) => r.json());
  }
  const messages = [...all.values()].sort((a, b) => seq(a) - seq(b));
  newest = String(messages[messages.length - 1].id);
  const snapshot = JSON.stringify({ messages, hasMore: false, latestSeq: seq(messages[messages.length - 1]), oldestSeq: 1 });
  const realFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = typeof input === "string" ? input : input.url;
    if (url.includes("/channels/" + historyId + "/bootstrap")) {
      return Promise.resolve(new Response(snapshot, { status: 200, headers: { "Content-Type": "application/json" } }));
    }
    return realFetch(input, init);
  };

  button((t) => t === "history").click();
  await until("the newest message", () => document.querySelector('[data-message-id="' + newest + '"]'));
  const scroller = document.querySelector('[data-testid="message-scroller"]');
  await frame();
  while (scroller.scrollTop > 0) {
    scroller.scrollTop -= scroller.clientHeight;
    await frame();
  }
  while (scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight - 1) {
    scroller.scrollTop += scroller.clientHeight;
    await frame();
  }
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return { messages: messages.length, rows: document.querySelectorAll("[data-message-id]").length, path: location.pathname };
} catch (e) {
  return { error: String((e && e.message) || e) };
}
