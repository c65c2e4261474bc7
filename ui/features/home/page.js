// The home page: first-run set-up while it isn't done, the program, its
// accounts, what plays, this stream's figures and what came in, kept current
// by the live socket.
import { html, useCallback, useEffect, useLayoutEffect, useState } from "../../lib/html.js";
import { apiBase, call } from "../../lib/api.js";
import { useFrame, useLatest, useLinkState } from "../../lib/live.js";
import { Card, ConfirmButton, ErrorMessage, Page, Pill, timeOf, useAction, useReady } from "../../lib/components.js";
import { connectorStates, eventSummary, kindName, platformName } from "../../lib/words.js";
import { takeEarly } from "./early.js";
import { LabelsCard } from "./labels.js";
import { SessionCard } from "./session.js";
import { SetupCard } from "./setup.js";

const accountPlatforms = ["twitch", "youtube", "kick", "facebook"];

function ProgramCard({ status, updates, failure }) {
  const link = useLinkState();
  return html`<${Card} title="Corvalith" id="program">
    <dl class="facts">
      <dt>Version</dt><dd>${status?.version ?? updates?.current ?? "—"}</dd>
      <dt>Local server</dt><dd class="mono">${apiBase.replace(/^https?:\/\//, "")}</dd>
      <dt>Live updates</dt>
      <dd>${link === "open" ? html`<${Pill} tone="ok">On<//>` : html`<${Pill} tone="warn">Reconnecting<//>`}</dd>
      <dt>Updates</dt>
      <dd>${updates?.latest && updates.latest !== updates.current
        ? html`<a href="#/updates">Version ${updates.latest} is ready to install</a>`
        : updates ? "No update on offer" : "—"}</dd>
    </dl>
    <${ErrorMessage} error=${failure} />
  <//>`;
}

// What a started sign-in asks of the user: a code to type on Twitch's page, or
// the sign-in in the browser tab that opened. The outcome comes as a notice.
function SignInSteps({ platform, start }) {
  if (start.flow === "device_code") {
    // The address is Twitch's, passed on as it came: only an https one becomes a link.
    const page = start.verification_url.startsWith("https://")
      ? html`<a href=${start.verification_url} target="_blank" rel="noopener noreferrer">${start.verification_url}</a>`
      : html`<span class="mono">${start.verification_url}</span>`;
    return html`<div class="message" role="status">
      <span>Type the code <strong class="mono">${start.user_code}</strong> at ${page}. The code works until ${timeOf(start.expires_at)}.</span>
    </div>`;
  }
  return html`<div class="message" role="status">
    <span>Finish signing in to ${platformName(platform)} in the browser tab that opened
      (<a href=${start.url} target="_blank" rel="noopener noreferrer">open it again</a>).</span>
  </div>`;
}

function Account({ platform, status, account, started, onStarted, onGone }) {
  const [tone, text] = connectorStates[status?.state] ?? ["idle", status?.state ?? "Not connected"];
  const disconnect = useAction();
  const connect = useAction();
  const connected = account || (status && status.state !== "off");
  const name = account?.name ?? status?.name;
  // A sign-in Twitch or Google no longer takes, or one without every permission, is made again.
  const signInAgain = status?.state === "sign_in_needed" || status?.state === "scopes_missing";
  const startSignIn = async () => {
    // A browser sign-in's tab is opened before the answer, while the click still
    // allows one, and closed again on a refusal; Twitch's code needs none.
    const tab = platform === "twitch" ? null : window.open("", "_blank");
    const start = await connect.run(() => call("connectAccount", { params: { platform } }));
    if (start?.flow === "browser" && tab) {
      tab.opener = null;
      tab.location.href = start.url;
    } else {
      tab?.close();
    }
    if (start) onStarted(platform, start);
  };
  return html`<li>
    <div class="row spread">
      <span><strong>${platformName(platform)}</strong>${name ? html` · ${name}` : null}
        ${account?.url ? html` · <a href=${`https://${account.url}`} target="_blank" rel="noopener noreferrer">${account.url}</a>` : null}</span>
      <${Pill} tone=${tone}>${text}<//>
    </div>
    ${status?.detail ? html`<p class="muted">${status.detail}</p>` : null}
    <div class="actions">
      ${!connected || signInAgain ? html`<button type="button" disabled=${connect.busy} onClick=${startSignIn}
          aria-label=${`Connect ${platformName(platform)}${connected ? " again" : ""}`}>${connected ? "Connect again" : "Connect"}</button>`
        : null}
      ${connected ? html`<${ConfirmButton} label="Disconnect" what=${platformName(platform)}
        question=${`Forget the ${platformName(platform)} account?`} yes="Disconnect"
        onConfirm=${async () => {
          const done = await disconnect.run(async () => {
            await call("disconnectAccount", { params: { platform } });
            return true;
          });
          if (done) onGone(platform);
        }} />` : null}
    </div>
    ${started ? html`<${SignInSteps} platform=${platform} start=${started} />` : null}
    <${ErrorMessage} error=${disconnect.error || connect.error} />
  </li>`;
}

function AccountsCard({ status }) {
  const connectors = status?.connectors;
  // The accounts are kept on the PC only: a paired device is refused them.
  const [accounts, setAccounts] = useState(null);
  const [failure, setFailure] = useState(null);
  // The sign-ins started from here, by platform, until their notice comes.
  const [started, setStarted] = useState({});
  const load = useCallback(() => call("listAccounts").then(setAccounts, setFailure), []);
  useEffect(() => {
    load();
  }, []);
  // A sign-in's outcome: "account:<platform>".
  useFrame("notice", useCallback((n) => {
    const platform = n.key?.startsWith("account:") ? n.key.slice("account:".length) : null;
    if (!platform) return;
    setStarted((now) => ({ ...now, [platform]: undefined }));
    load();
  }, []));
  const byPlatform = new Map((accounts ?? []).map((a) => [a.platform, a]));
  const gone = (platform) => setAccounts((list) => (list ?? []).filter((a) => a.platform !== platform));
  return html`<${Card} title="Platform accounts" id="accounts">
    ${failure?.status === 403 ? null : html`<${ErrorMessage} error=${failure} />`}
    ${connectors || accounts
      ? html`<ul class="plain">${accountPlatforms.map((p) => html`<${Account} platform=${p} status=${connectors?.[p]}
          account=${byPlatform.get(p)} started=${started[p]} onGone=${gone}
          onStarted=${(platform, start) => setStarted((now) => ({ ...now, [platform]: start }))} />`)}</ul>`
      : html`<p class="muted">Reading the accounts…</p>`}
  <//>`;
}

function LiveCard({ status, queue }) {
  const live = status?.live ? Object.entries(status.live).filter(([, on]) => on === true).map(([p]) => platformName(p)) : null;
  const viewers = status?.viewers ? Object.entries(status.viewers) : [];
  const playing = queue?.playing?.alert;
  return html`<${Card} title="What is live" id="live">
    <dl class="facts">
      <dt>Streams</dt>
      <dd>${live === null ? "—" : live.length ? html`<${Pill} tone="ok">Live on ${live.join(", ")}<//>` : html`<${Pill}>Not live<//>`}</dd>
      ${viewers.length ? html`<dt>Viewers</dt><dd>${viewers.map(([p, n]) => `${platformName(p)} ${n ?? "—"}`).join(", ")}</dd>` : null}
      ${status?.panic === true ? html`<dt>Panic mode</dt><dd><${Pill} tone="bad">On<//></dd>` : null}
      <dt>Alert on screen</dt>
      <dd>${playing ? playing.title || kindName(playing.kind) : queue ? "None" : "—"}</dd>
      ${queue ? html`<dt>Alerts waiting</dt><dd>${queue.waiting.length}${queue.paused ? html` <${Pill} tone="warn">Paused<//>` : null}</dd>` : null}
    </dl>
    <p><a href="#/alerts">Alerts and the queue</a></p>
  <//>`;
}

function StudioCard() {
  return html`<${Card} title="Studio" id="studio">
    <p><a href="#/studio">The Studio: streaming, recording, the replay buffer and its statistics</a></p>
    <p><a href="#/scenes">Scenes: the program picture, scenes, sources and their items</a></p>
  <//>`;
}

function RecentCard({ events, failure }) {
  return html`<${Card} title="Latest events" id="recent">
    <${ErrorMessage} error=${failure} />
    ${events && events.length === 0 ? html`<p class="muted">No event has come in yet.</p>` : null}
    ${events ? html`<ul class="plain" aria-live="polite">
      ${events.map((e) => html`<li key=${e.id}>
        <span class="muted">${timeOf(e.received_at)}</span> · ${platformName(e.platform)} · ${eventSummary(e)}
        ${e.origin === "test" ? html` <${Pill} tone="tag">Test<//>` : null}
      </li>`)}
    </ul>` : null}
    <p><a href="#/events">The whole event log</a></p>
  <//>`;
}

function NoticesCard({ notices, dismiss }) {
  if (!notices.length) return null;
  return html`<${Card} title="Notices" id="notices">
    <ul class="plain">
      ${notices.map((n, i) => html`<li key=${i} class="row spread">
        <span><${Pill} tone=${n.level === "warn" ? "warn" : n.level === "error" ? "bad" : "idle"}>${n.level}<//> ${n.message}
          ${n.detail ? html`<span class="muted"> · ${n.detail}</span>` : null}
          ${n.action?.href ? html` <a href=${n.action.href}>${n.action.label}</a>` : null}</span>
        <button type="button" class="small" onClick=${() => dismiss(i)} aria-label=${`Dismiss: ${n.message}`}>Dismiss</button>
      </li>`)}
    </ul>
  <//>`;
}

export default function Home() {
  const [updates, setUpdates] = useState(null);
  const [updatesFailure, setUpdatesFailure] = useState(null);
  const [events, setEvents] = useState(null);
  const [eventsFailure, setEventsFailure] = useState(null);
  const [notices, setNotices] = useState([]);
  // Read once, then kept current by the frames that come after the read.
  const [status, setStatus] = useState(null);
  const [statusFailure, setStatusFailure] = useState(null);
  const [queue, setQueue] = useState(null);
  const update = useLatest("update");

  const loadEvents = useCallback(() => {
    takeEarly("events", () => call("listEvents", { query: { limit: 8 } })).then((page) => {
      setEventsFailure(null);
      setEvents(page.events);
    }, (e) => {
      setEventsFailure(e);
      setEvents((old) => old ?? []);
    });
  }, []);
  // Before the first paint: the early answers are likely in already.
  useLayoutEffect(() => {
    takeEarly("updates", () => call("updateStatus")).then(setUpdates, setUpdatesFailure);
    takeEarly("status", () => call("appStatus")).then((s) => setStatus((now) => ({ ...s, ...now })), setStatusFailure);
    takeEarly("queue", () => call("readQueue")).then((q) => setQueue((now) => now ?? q), () => {});
    loadEvents();
  }, []);
  // A status frame holds the members that changed.
  useFrame("status", useCallback((s) => setStatus((now) => ({ ...now, ...s })), []));
  useFrame("queue", setQueue);
  // Frames the socket had to drop: the latest events come from the log again.
  useFrame("resync", loadEvents);
  useEffect(() => {
    if (update) setUpdates(update);
  }, [update]);
  useFrame("event", useCallback((e) => setEvents((list) => (list ? [e, ...list.filter((x) => x.id !== e.id)].slice(0, 8) : list)), []));
  useFrame("notice", useCallback((n) => setNotices((list) => [n, ...list].slice(0, 5)), []));
  useReady("home", (updates || updatesFailure) && events && (status || statusFailure));

  return html`<${Page} title="Home">
    ${status?.setup_done === false
      ? html`<${SetupCard} onDone=${() => setStatus((now) => ({ ...now, setup_done: true }))} />` : null}
    <${NoticesCard} notices=${notices} dismiss=${(i) => setNotices((list) => list.filter((_, j) => j !== i))} />
    <div class="grid">
      <${ProgramCard} status=${status} updates=${updates} failure=${updatesFailure || statusFailure} />
      <${LiveCard} status=${status} queue=${queue} />
      <${AccountsCard} status=${status} />
    </div>
    <div class="stack">
      <${StudioCard} />
      <${SessionCard} />
      <${LabelsCard} />
      <${RecentCard} events=${events} failure=${eventsFailure} />
    </div>
  <//>`;
}
