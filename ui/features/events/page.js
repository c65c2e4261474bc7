// The event log: what came in, newest first, with filters, a replay of any
// event that showed an alert, and why an event alerted or not. New events
// arrive on the live socket; a burst is drawn in a few large steps, so the
// page never falls behind however fast they come.
import { html, useCallback, useEffect, useRef, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { onFrame } from "../../lib/live.js";
import { Card, CheckGroup, ErrorMessage, OkMessage, Page, Pill, useAction, useReady, when } from "../../lib/components.js";
import { eventKinds, eventSummary, kindName, platformName } from "../../lib/words.js";

const pageSize = 50;
// The newest rows kept on screen while events stream in.
const shownAtMost = 200;
// The shortest time between two draws of new rows.
const drawEveryMs = 100;

const filterKinds = eventKinds.slice(0, 9);

function replayable(event) {
  const k = event.kind ?? {};
  switch (k.type) {
    case "follow": case "raid": case "gift_batch": case "platform_gift": case "paid_message": case "reward_redemption":
      return true;
    case "subscription": return !k.gifted_by;
    case "tip": return k.status === "captured";
    default: return false;
  }
}

function Why({ event }) {
  const why = useAction();
  const [open, setOpen] = useState(false);
  const toggle = () => {
    const next = !open;
    setOpen(next);
    if (next && !why.done) why.run(() => call("whyEvent", { params: { id: event.id } }));
  };
  return html`<div>
    <button type="button" class="small" aria-expanded=${open ? "true" : "false"} onClick=${toggle}
      aria-label=${`Why? ${eventSummary(event)}`}>Why?</button>
    ${open && why.done ? html`<div class="message" role="status">
      <strong>${why.done.alerted ? "It showed an alert." : "It showed no alert."}</strong>
      ${why.done.reasons.length ? html`<ul>${why.done.reasons.map((r) => html`<li>${r}</li>`)}</ul>` : null}
    </div>` : null}
    ${open ? html`<${ErrorMessage} error=${why.error} />` : null}
  </div>`;
}

function Replay({ event }) {
  const replay = useAction();
  return html`<div>
    <button type="button" class="small" disabled=${replay.busy} aria-label=${`Replay ${eventSummary(event)}`}
      onClick=${() => replay.run(() => call("replayEvent", { params: { id: event.id } }))}>Replay</button>
    ${replay.done ? html`<${OkMessage}>Replayed.<//>` : null}
    <${ErrorMessage} error=${replay.error} />
  </div>`;
}

function Row({ event }) {
  return html`<tr data-event=${event.id}>
    <td>${when(event.received_at)}</td>
    <td>${platformName(event.platform)}</td>
    <td>${kindName(event.kind?.type)}</td>
    <td>${eventSummary(event)}${event.origin !== "live" ? html` <${Pill} tone="tag">${event.origin === "test" ? "Test" : event.origin === "replay" ? "Replay" : event.origin}<//>` : null}</td>
    <td><div class="row">${replayable(event) ? html`<${Replay} event=${event} />` : null}<${Why} event=${event} /></div></td>
  </tr>`;
}

export default function Events() {
  const [kinds, setKinds] = useState([]);
  const [rows, setRows] = useState(null);
  const [nextBefore, setNextBefore] = useState(null);
  const [shown, setShown] = useState(0);
  const load = useAction();
  const pending = useRef([]);
  const flushing = useRef(false);
  const kindsRef = useRef(kinds);
  kindsRef.current = kinds;
  // One element per event, made once: a burst draws only its new rows, as
  // Preact passes over an element it has drawn before.
  const rowCache = useRef(new Map());
  const rowOf = (e) => {
    let row = rowCache.current.get(e.id);
    if (!row || row.props.event !== e) {
      row = html`<${Row} key=${e.id} event=${e} />`;
      rowCache.current.set(e.id, row);
    }
    return row;
  };
  useEffect(() => {
    const shownIds = new Set((rows ?? []).map((e) => e.id));
    for (const id of rowCache.current.keys()) if (!shownIds.has(id)) rowCache.current.delete(id);
  }, [rows]);

  // `before`: the cursor of an older page; none: the newest page, which
  // replaces the list, or with `merge` joins what the socket brought.
  const fetchPage = useCallback(async (before, merge = false) => {
    const page = await load.run(() => call("listEvents", {
      query: { limit: pageSize, kinds: kindsRef.current.join(","), before },
    }));
    if (!page) {
      if (before === undefined && !merge) setRows([]);
      return;
    }
    setRows((old) => {
      if (before !== undefined) return [...(old ?? []), ...page.events];
      if (!merge) return page.events;
      const byId = new Map([...(old ?? []), ...page.events].map((e) => [e.id, e]));
      return [...byId.values()].sort((a, b) => b.seq - a.seq).slice(0, shownAtMost);
    });
    if (!merge || before !== undefined) setNextBefore(page.next_before);
  }, []);

  useEffect(() => {
    fetchPage(undefined);
  }, [kinds.join(",")]);

  // A draw of the table costs about the same for one new row as for a
  // hundred, so during a burst the rows are drawn at most every
  // `drawEveryMs`, or every two draws' time when drawing is slower: the
  // page then still reads the socket as fast as frames come.
  const lastDraw = useRef({ at: -Infinity, cost: 0 });
  useEffect(() => onFrame("event", (event) => {
    pending.current.push(event);
    if (flushing.current) return;
    flushing.current = true;
    const draw = () => requestAnimationFrame((started) => {
      flushing.current = false;
      const fresh = pending.current.reverse();
      pending.current = [];
      const filter = kindsRef.current;
      const matching = filter.length ? fresh.filter((e) => filter.includes(e.kind?.type)) : fresh;
      if (!matching.length) return;
      lastDraw.current.at = started;
      // The next frame starts once this one's layout and paint are done.
      requestAnimationFrame((next) => { lastDraw.current.cost = next - started; });
      setShown((n) => n + matching.length);
      setRows((old) => {
        const seen = new Set(matching.map((e) => e.id));
        return [...matching, ...(old ?? []).filter((e) => !seen.has(e.id))].slice(0, shownAtMost);
      });
    });
    const { at, cost } = lastDraw.current;
    const wait = at + Math.max(drawEveryMs, cost) - performance.now();
    if (wait > 0) setTimeout(draw, wait);
    else draw();
  }), []);

  // Frames the socket had to drop: the newest page comes from the log again,
  // once at a time however many drops are told.
  const reloading = useRef({ busy: false, again: false });
  useEffect(() => onFrame("resync", async () => {
    const r = reloading.current;
    if (r.busy) {
      r.again = true;
      return;
    }
    r.busy = true;
    do {
      r.again = false;
      await fetchPage(undefined, true);
    } while (r.again);
    r.busy = false;
  }), []);

  useReady("events", rows !== null);
  return html`<${Page} title="Event log" intro="Every follow, sub, tip, raid and chat line Corvalith took in, newest first.">
    <${Card} title="Show" id="filters">
      <${CheckGroup} legend="Kinds of event" values=${kinds} options=${filterKinds} onValue=${setKinds}
        help="None ticked: every kind." />
    <//>
    <div class="stack">
      <${Card} title="Events" id="log">
        <p role="status" class="muted" data-shown=${shown}>${shown ? `${shown} new since this page opened.` : ""}</p>
        <${ErrorMessage} error=${load.error} />
        ${rows && rows.length === 0 ? html`<p class="muted">No event to show.</p>` : null}
        ${rows && rows.length ? html`<div class="table-wrap"><table class="fixed">
          <caption class="sr-only">Events, newest first</caption>
          <colgroup><col style="width: 12rem" /><col style="width: 7rem" /><col style="width: 9rem" /><col /><col style="width: 11rem" /></colgroup>
          <thead><tr><th scope="col">When</th><th scope="col">Platform</th><th scope="col">Kind</th><th scope="col">What</th><th scope="col">Actions</th></tr></thead>
          <tbody>${rows.map(rowOf)}</tbody>
        </table></div>` : null}
        ${nextBefore !== null ? html`<div class="actions">
          <button type="button" disabled=${load.busy} onClick=${() => fetchPage(nextBefore)}>Load older events</button>
        </div>` : null}
      <//>
    </div>
  <//>`;
}
