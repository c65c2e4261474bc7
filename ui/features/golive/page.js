// Go live: the platforms and servers of your own that the stream goes to,
// each with how it is doing now (from the go-live status on the live socket),
// tested before going live, and the switches of upload protection and Auto
// Quality. Every change reloads the whole view, so the page shows what is saved.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { useLatest } from "../../lib/live.js";
import {
  Card, CheckField, ConfirmButton, ErrorMessage, OkMessage, Page, Pill, SelectField, TextField, useAction, useReady,
} from "../../lib/components.js";

const kindNames = { twitch: "Twitch", youtube: "YouTube", kick: "Kick", custom: "Server of your own" };
const directNames = { srt: "SRT", rist: "RIST", whip: "WebRTC (WHIP)" };
const emptyServer = { name: "", url: "", key: "", canvas: "main" };
const stateNames = {
  waiting: ["Waiting for the stream", "idle"], connecting: ["Connecting", "idle"], live: ["Live", "ok"],
  reconnecting: ["Reconnecting", "warn"], failed: ["Stopped by a failure", "bad"], stopped: ["Stopped", "idle"],
  paused: ["Paused", "warn"],
};

function ReachLine({ result }) {
  if (!result) return null;
  return html`<p role="status">
    <${Pill} tone=${result.ok ? "ok" : "warn"}>${result.ok ? "Answers" : "No"}<//>
    ${" "}${result.message}${result.rtt_ms !== undefined ? ` (${result.rtt_ms} ms)` : ""}
    ${result.srt_latency_ms !== undefined ? ` Try an SRT latency of ${result.srt_latency_ms} ms.` : ""}
  </p>`;
}

// How the destination is doing: its state, its rate, why it stopped or can't start.
function HealthLine({ d }) {
  const h = d.health;
  if (!h && !d.blocked) return null;
  const [label, tone] = h ? (stateNames[h.state] ?? [h.state, "idle"]) : ["Can't start", "bad"];
  return html`<p class="muted" aria-label=${`State of ${d.name}`}>
    <${Pill} tone=${tone}>${label}<//>
    ${h && h.state === "live" ? ` ${h.kbps} kb/s` : ""}${h && h.reason ? ` ${h.reason}` : ""}${h && h.detail ? ` (${h.detail})` : ""}
    ${d.blocked ? ` ${d.blocked}` : ""}
  </p>`;
}

function DestinationRow({ d, all, onChanged }) {
  const test = useAction();
  const change = useAction();
  const label = d.name;
  // Paused by upload protection or stopped by a failure: the user may bring it back.
  const held = d.health && (d.health.state === "paused" || d.health.state === "failed");
  const where = [kindNames[d.kind] ?? d.kind, d.direct ? directNames[d.direct] : null,
    d.canvas === "vertical" ? "vertical picture" : null].filter(Boolean).join(" · ");
  return html`<li>
    <div class="row">
      <strong>${label}</strong>
      <span class="muted">${where}</span>
      <${CheckField} label=${`Send to ${label}`} checked=${d.enabled}
        onValue=${(on) => change.run(async () => {
          await call("orderDestinations", {
            body: { destinations: all.map((x) => ({ id: x.id, enabled: x.id === d.id ? on : x.enabled })) },
          });
          await onChanged();
        })} />
      ${held ? html`<button type="button" class="small" aria-label=${`Resume ${label}`} disabled=${change.busy}
        onClick=${() => change.run(async () => {
          await call("resumeDestination", { params: { id: d.id } });
          await onChanged();
        })}>Resume</button>` : null}
      <button type="button" class="small" aria-label=${`Test ${label}`} disabled=${test.busy}
        onClick=${() => test.run(() => call("testDestination", { params: { id: d.id } }))}>Test</button>
      ${d.kind === "twitch" && d.canvas !== "vertical" ? html`<${CheckField} label=${`Enhanced broadcasting for ${label}`}
        checked=${d.enhanced} onValue=${(on) => change.run(async () => {
          await call("setEnhanced", { params: { id: d.id }, body: { on } });
          await onChanged();
        })} />` : null}
      ${d.kind === "custom" ? html`<${ConfirmButton} label="Remove" what=${label} question=${`Remove ${label} and its stream key?`}
        yes="Remove" onConfirm=${() => change.run(async () => {
          await call("removeDestination", { params: { id: d.id } });
          await onChanged();
        })} />` : null}
    </div>
    <${HealthLine} d=${d} />
    <${ReachLine} result=${test.done} />
    <${ErrorMessage} error=${test.error ?? change.error} />
  </li>`;
}

// The local server an external OBS on this computer streams into; its keys
// show only when asked for.
function Ingest({ address }) {
  const ask = useAction();
  return html`<${Card} title="OBS on this computer" id="ingest">
    ${address ? html`<p>OBS streams to <code>${address}</code> and Corvalith sends the stream on to every destination.</p>`
      : html`<p class="muted">The local stream server isn't running.</p>`}
    ${address ? html`<div class="actions">
      <button type="button" disabled=${ask.busy} onClick=${() => ask.run(() => call("readIngest"))}>Show the stream keys</button>
    </div>` : null}
    ${ask.done ? html`<dl>
      <dt>Server</dt><dd><code>${ask.done.server}</code></dd>
      <dt>Stream key</dt><dd><code>${ask.done.key}</code></dd>
      <dt>Vertical picture's key</dt><dd><code>${ask.done.vertical_key}</code></dd>
    </dl>` : null}
    <${ErrorMessage} error=${ask.error} />
  <//>`;
}

function AddServer({ onAdded }) {
  const [draft, setDraft] = useState(emptyServer);
  const add = useAction();
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  const placed = placeError(add.error, [[/^name:/, "name"], [/^url:/, "url"], [/^key:/, "key"], [/^canvas:/, "canvas"]],
    ["name", "url", "key"]);
  const submit = async (e) => {
    e.preventDefault();
    const made = await add.run(() => call("addDestination", { body: draft }));
    if (made) {
      setDraft(emptyServer);
      await onAdded();
    }
  };
  return html`<form onSubmit=${submit} novalidate aria-label="Add a server">
    <${Card} title="Add a server of your own" id="add">
      <p class="muted">An RTMP or RTMPS server with its stream key, or an SRT, RIST or WebRTC (WHIP) address. The key is
        kept in this computer's keychain and never shown again.</p>
      <div class="fields">
        <${TextField} label="Name" value=${draft.name} onValue=${set("name")} error=${placed.fields.name} />
        <${TextField} label="Server address" value=${draft.url} onValue=${set("url")} error=${placed.fields.url} wide
          help="Like rtmp://live.example.com/app or srt://host:9000." />
        <${TextField} label="Stream key" type="password" autocomplete="off" value=${draft.key} onValue=${set("key")}
          error=${placed.fields.key} help="Empty is fine for SRT, RIST and WebRTC." />
        <${SelectField} label="Picture" value=${draft.canvas} onValue=${set("canvas")} error=${placed.fields.canvas}
          options=${[["main", "Main (landscape)"], ["vertical", "Vertical"]]} />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${add.busy}>Add the server</button>
        ${add.done ? html`<${OkMessage}>Added.<//>` : null}
      </div>
    <//>
  </form>`;
}

function TestServer() {
  const [url, setUrl] = useState("");
  const [key, setKey] = useState("");
  const test = useAction();
  const placed = placeError(test.error, [[/^url:/, "url"]], ["url"]);
  return html`<form aria-label="Test a server" novalidate onSubmit=${(e) => {
    e.preventDefault();
    test.run(() => call("testServer", { body: { url, key } }));
  }}>
    <${Card} title="Test a server first" id="test">
      <div class="fields">
        <${TextField} label="Address to test" value=${url} onValue=${setUrl} error=${placed.fields.url} wide />
        <${TextField} label="Key to test with" type="password" autocomplete="off" value=${key} onValue=${setKey} />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions"><button type="submit" disabled=${test.busy}>Test it</button></div>
      <${ReachLine} result=${test.done} />
    <//>
  </form>`;
}

// "Check my upload": the measured upload, each destination's server and need,
// and whether they fit.
function UploadCheck() {
  const check = useAction();
  const m = check.done;
  return html`<${Card} title="Upload" id="upload">
    <p class="muted">Measures this computer's upload and checks that every destination switched on answers.</p>
    <div class="actions">
      <button type="button" disabled=${check.busy} onClick=${() => check.run(() => call("checkUpload"))}>
        ${check.busy ? "Checking…" : "Check my upload"}</button>
    </div>
    <${ErrorMessage} error=${check.error} />
    ${m ? html`<p role="status">
      <${Pill} tone=${m.verdict.fits ? "ok" : "warn"}>${m.verdict.fits ? "Fits" : "Too much"}<//> ${m.verdict.message}
    </p>
    ${m.rows.length ? html`<ul class="list" aria-label="Destinations checked">
      ${m.rows.map((r) => html`<li key=${r.id}><strong>${r.name}</strong>
        <span class="muted">${r.server ?? ""}${r.delay_ms !== null ? ` · ${r.delay_ms} ms` : ""} · needs ${r.need_kbps} kb/s</span>
        ${r.problem ? html` <${Pill} tone="bad">${r.problem}<//>` : null}</li>`)}
    </ul>` : null}` : null}
  <//>`;
}

export default function GoLive() {
  const [view, setView] = useState(null);
  const read = useAction();
  const frame = useLatest("golive");
  const switches = useAction();
  const reload = async () => setView(await call("readGoLive"));
  useEffect(() => {
    read.run(reload);
  }, []);
  useEffect(() => {
    if (frame) setView(frame);
  }, [frame]);
  useReady("golive", view !== null || read.error !== null);
  const list = view ? view.destinations : [];
  const toggle = (name, on) => switches.run(async () => {
    await call(name, { body: { on } });
    await reload();
  });
  return html`<${Page} title="Go live" intro="Where the stream goes: the platforms and servers of your own.">
    <div class="stack">
      <${ErrorMessage} error=${read.error} />
      ${view ? html`<p role="status">
        <${Pill} tone=${view.live ? "ok" : "idle"}>${view.live ? "A stream is coming in" : "No stream coming in"}<//>
        ${view.live ? ` ${view.stats.kbps ?? 0} kb/s` : ""}
      </p>` : null}
      <${Card} title="Destinations" id="destinations">
        ${list.length === 0 ? html`<p class="muted">None yet.</p>` : html`<ul class="list">
          ${list.map((d) => html`<${DestinationRow} key=${d.id} d=${d} all=${list} onChanged=${reload} />`)}
        </ul>`}
      <//>
      <${UploadCheck} />
      <${AddServer} onAdded=${reload} />
      <${TestServer} />
      ${view ? html`<${Ingest} address=${view.ingest} />` : null}
      <${Card} title="Protection and quality" id="switches">
        ${view ? html`
          <${CheckField} label="Upload protection" checked=${view.protect}
            help="Pauses the last destinations when the upload can't carry them all."
            onValue=${(on) => toggle("setProtection", on)} />
          <${CheckField} label="Auto Quality" checked=${view.auto_quality}
            help="Lowers the bitrate while the connection struggles." onValue=${(on) => toggle("setAutoQuality", on)} />`
        : null}
        <${ErrorMessage} error=${switches.error} />
        ${switches.done ? html`<${OkMessage}>Saved.<//>` : null}
      <//>
    </div>
  <//>`;
}
