// The home page's first data, asked for while the rest of the interface is
// still being evaluated: main.js imports this module first, so when the window
// opens on the home page its requests go out before the frame is built.
import { call, signedIn } from "../../lib/api.js";

const onHome = /^#?\/?(home)?([?/]|$)/.test(location.hash);
const early = signedIn && onHome
  ? {
    status: call("appStatus"),
    queue: call("readQueue"),
    updates: call("updateStatus"),
    events: call("listEvents", { query: { limit: 8 } }),
  }
  : {};
for (const p of Object.values(early)) p.catch(() => {});

// The early answer to `name` once, else a fresh request.
export function takeEarly(name, ask) {
  const promise = early[name] ?? ask();
  early[name] = null;
  return promise;
}
