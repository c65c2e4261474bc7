// Go live: the platforms and servers of your own that the stream goes to,
// each with how it is doing now (from the go-live status on the live socket),
// its backup role, the platform rules its stream breaks and the limit that holds it, why the stream reaches nobody when it doesn't,
// the qualities it could take (a row waits while its quality switches live),
// tested before going live, a destination switched on or off mid-stream
// (asking first where the program asks), an external OBS sent here and back, and the
// switches of upload protection and Auto Quality, and where the vertical
// picture comes from with the cut's settings, and the advanced settings. Every change reloads the whole view, so
// the page shows what is saved.
import { html, useEffect, useState } from "../../lib/html.js";
import { ApiError, call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { useLatest } from "../../lib/live.js";
import { ObsCard, ProgramPicture } from "./obs_card.js";
import { VerticalCard } from "./vertical_card.js";
import { AdvancedCard } from "./advanced_card.js";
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

// What the stream of one picture looks like: its size and frame rate, once known.
function pictureText(stats) {
  if (!stats) return "";
  const size = stats.width && stats.height ? ` ${stats.width}×${stats.height}` : "";
  const fps = stats.fps ? ` at ${Math.round(stats.fps)} fps` : "";
  return `${size}${fps}`;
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

const codecNames = { h264: "H.264", hevc: "HEVC", av1: "AV1", vp9: "VP9" };
const sourceNames = { studio: "the built-in Studio", obs: "OBS", none: "nothing yet" };
const budgetTones = { ok: "ok", limit: "warn", over: "bad", unknown: "idle" };
const budgetNames = { ok: "Fits", limit: "Near the limit", over: "Over the limit", unknown: "Not measured" };
// The questions a change asks while live, and the flag that answers each with yes.
const confirmFlags = { golive_last_destination: "confirm_last", golive_upload_exceeded: "confirm_upload" };

const sizeText = (q) => `${q.width}×${q.height} at ${q.fps} fps, ${q.kbps} kb/s ${codecNames[q.codec] ?? q.codec}`;

const customText = (c) => `A quality of its own: up to ${c.max_width}×${c.max_height}, ${c.min_kbps} to ${c.max_kbps} kb/s, `
  + `${c.fps_choices.join(", ")} fps, ${c.codecs.map((x) => codecNames[x] ?? x).join(" or ")}; recommended `
  + `${c.recommended_width}×${c.recommended_height} at ${c.recommended_fps} fps, ${c.recommended_kbps} kb/s.`;

// The qualities a destination could take, why some can't be picked now, and
// the one to use picked from them.
function QualityChoices({ id, name, q, lighter, waiting, onChanged }) {
  const [open, setOpen] = useState(false);
  const choose = useAction();
  if (!q) return null;
  const current = q.options.find((o) => JSON.stringify(o.quality) === JSON.stringify(q.current));
  return html`<div class="quality" role="group" aria-label=${`Quality of ${name}`}>
    <p class="muted">
      Gets ${sizeText(q.resolved)}${q.resolved.shared_with.length ? `, sharing its encode with ${q.resolved.shared_with.join(", ")}` : ""}.
      ${current ? ` Set to ${current.label}.` : ""}
      ${q.locked_reason ? html` <${Pill} tone="warn">${q.locked_reason}<//>` : null}
    </p>
    <button type="button" class="small" aria-expanded=${open}
      aria-label=${`${open ? "Hide" : "Show"} the qualities of ${name}`}
      onClick=${() => setOpen(!open)}>${open ? "Hide the qualities" : "Show the qualities"}</button>
    ${open ? html`<ul class="list" aria-label=${`Qualities ${name} can take`}>
      ${q.options.map((o) => html`<li key=${o.id}>
        <strong>${o.label}</strong>
        ${o.recommended ? html` <${Pill} tone="ok">Recommended<//>` : null}
        ${o.auto_fitted ? html` <${Pill} tone="idle">Auto-fitted<//>` : null}
        <span class="muted"> gets ${sizeText(o.resolved)}</span>
        ${o.shares_encoder_with.length ? html`<span class="muted"> · shares an encode with ${o.shares_encoder_with.join(", ")}</span>` : null}
        ${o.note ? html` <${Pill} tone="warn">${o.note}<//>` : null}
        ${o.allowed ? null : html`<p class="muted">Not now: ${o.disabled_reason}</p>`}
        ${o.allowed && o !== current ? html` <button type="button" class="small" disabled=${choose.busy || waiting}
          aria-label=${`Use ${o.label} for ${name}`}
          onClick=${() => choose.run(async () => {
            await call("setDestinationQuality", { params: { id }, body: o.quality });
            await onChanged();
          })}>Use</button>` : null}
      </li>`)}
    </ul>
    ${lighter && !q.locked_reason ? html`<button type="button" class="small" disabled=${choose.busy || waiting}
      aria-label=${`Send the lighter stream to ${name}`}
      onClick=${() => choose.run(async () => {
        await call("setLight", { params: { id }, body: { on: true } });
        await onChanged();
      })}>Send the lighter stream</button>` : null}
    <${ErrorMessage} error=${choose.error} />
    ${q.custom_limits ? html`<p class="muted">${customText(q.custom_limits)}</p>` : null}` : null}
  </div>`;
}

// The main and vertical encodes and what this computer can encode at once.
function Encodes({ options }) {
  if (!options) return null;
  const b = options.budget;
  return html`<${Card} title="Encodes" id="encodes">
    <p>The stream comes from ${sourceNames[options.source] ?? options.source}.</p>
    <dl>
      <dt>Main picture</dt><dd>${sizeText(options.main)}, sound ${options.main.audio_kbps} kb/s</dd>
      ${options.vertical ? html`<dt>Vertical picture</dt><dd>${sizeText(options.vertical)}</dd>` : null}
      <dt>Encode budget</dt><dd>
        <${Pill} tone=${budgetTones[b.status] ?? "idle"}>${budgetNames[b.status] ?? b.status}<//>
        ${` ${b.used_mpx_s.toFixed(0)}${b.limit_mpx_s !== null ? ` of ${b.limit_mpx_s.toFixed(0)}` : ""} megapixels a second`}
        ${b.max_sessions !== null ? `, ${b.used_sessions} of ${b.max_sessions} encoders` : ""}
        ${b.note ? ` ${b.note}` : ""}</dd>
    </dl>
  <//>`;
}

function DestinationRow({ d, all, quality, onChanged }) {
  const test = useAction();
  const change = useAction();
  const label = d.name;
  // Paused by upload protection or stopped by a failure: the user may bring it back.
  const held = d.health && (d.health.state === "paused" || d.health.state === "failed");
  // While it moves to its new quality, its controls wait for the switch to end.
  const switching = d.switching_quality;
  const busy = change.busy || switching;
  const where = [kindNames[d.kind] ?? d.kind, d.direct ? directNames[d.direct] : null,
    d.canvas === "vertical" ? "vertical picture" : null].filter(Boolean).join(" · ");
  // A question the program asked before it changes the list: its text and the list to send once confirmed.
  const [asking, setAsking] = useState(null);
  const sendOrder = async (body) => {
    try {
      await call("orderDestinations", { body });
    } catch (e) {
      const flag = e instanceof ApiError && e.status === 409 ? confirmFlags[e.code] : undefined;
      if (!flag) throw e;
      // The confirmed list keeps the earlier answers: a second question may follow the first.
      setAsking({ question: e.message, hint: e.hint, body: { ...body, [flag]: true } });
      return;
    }
    await onChanged();
  };
  return html`<li>
    <div class="row">
      <strong>${label}</strong>
      <span class="muted">${where}</span>
      <${CheckField} label=${`Send to ${label}`} checked=${d.enabled} disabled=${switching}
        onValue=${(on) => change.run(async () => {
          setAsking(null);
          await sendOrder({ destinations: all.map((x) => ({ id: x.id, enabled: x.id === d.id ? on : x.enabled })) });
        })} />
      ${held ? html`<button type="button" class="small" aria-label=${`Resume ${label}`} disabled=${busy}
        onClick=${() => change.run(async () => {
          await call("resumeDestination", { params: { id: d.id } });
          await onChanged();
        })}>Resume</button>` : null}
      <button type="button" class="small" aria-label=${`Test ${label}`} disabled=${test.busy}
        onClick=${() => test.run(() => call("testDestination", { params: { id: d.id } }))}>Test</button>
      ${d.kind === "twitch" && d.canvas !== "vertical" ? html`<${CheckField} label=${`Enhanced broadcasting for ${label}`}
        checked=${d.enhanced} disabled=${switching} onValue=${(on) => change.run(async () => {
          await call("setEnhanced", { params: { id: d.id }, body: { on } });
          await onChanged();
        })} />` : null}
      ${d.kind === "custom" ? html`<${ConfirmButton} label="Remove" what=${label} question=${`Remove ${label} and its stream key?`}
        yes="Remove" disabled=${switching} onConfirm=${() => change.run(async () => {
          await call("removeDestination", { params: { id: d.id } });
          await onChanged();
        })} />` : null}
    </div>
    ${asking ? html`<div class="row" role="group" aria-label=${`Confirm the change of ${label}`}>
      <span><strong>${asking.question}</strong>${asking.hint ? html` <span class="muted">${asking.hint}</span>` : null}</span>
      <button type="button" class="small primary" disabled=${busy} onClick=${() => change.run(async () => {
        const body = asking.body;
        setAsking(null);
        await sendOrder(body);
      })}>Confirm</button>
      <button type="button" class="small" onClick=${() => setAsking(null)}>Keep it as it is</button>
    </div>` : null}
    <${HealthLine} d=${d} />
    ${d.standby_for ? html`<p class="muted">Standby backup for ${d.standby_for}: it goes live only when ${d.standby_for} fails.</p>` : null}
    ${d.backup_for ? html`<p class="muted"><${Pill} tone="warn">Standing in<//> for ${d.backup_for}, which is down.</p>` : null}
    ${d.lighter_for_route ? html`<p class="muted">On the lighter stream: its connection is too slow for the full one.</p>` : null}
    ${d.key_note ? html`<p class="muted" aria-label=${`Stream key of ${label}`}>${d.key_note}</p>` : null}
    ${d.issues.length ? html`<ul class="plain" aria-label=${`Platform rules ${label} breaks`}>
      ${d.issues.map((i) => html`<li><${Pill} tone="bad">${i.summary}<//> ${i.detail}</li>`)}
    </ul>` : null}
    ${d.capped ? html`<p class="muted" aria-label=${`Limit of ${label}`}>
      <${Pill} tone="idle">${d.capped.summary}<//> ${d.capped.detail}
    </p>` : null}
    ${switching ? html`<p role="status" aria-label=${`Quality switch of ${label}`}>
      <${Pill} tone="warn">Switching quality<//> It moves to its new quality at the next key frame; the stream goes on.
    </p>` : null}
    <${QualityChoices} id=${d.id} name=${label} q=${quality} lighter=${d.canvas !== "vertical" && !d.direct}
      waiting=${switching} onChanged=${onChanged} />
    <${ReachLine} result=${test.done} />
    <${ErrorMessage} error=${test.error ?? change.error} />
  </li>`;
}

// The local server an external OBS on this computer streams into; its keys
// show only when asked for. A new key sends OBS the new one when it streamed here.
function Ingest({ address }) {
  const ask = useAction();
  const renew = useAction();
  return html`<${Card} title="OBS on this computer" id="ingest">
    ${address ? html`<p>OBS streams to <code>${address}</code> and Corvalith sends the stream on to every destination.</p>`
      : html`<p class="muted">The local stream server isn't running.</p>`}
    ${address ? html`<div class="actions">
      <button type="button" disabled=${ask.busy} onClick=${() => ask.run(() => call("readIngest"))}>Show the stream keys</button>
      <${ConfirmButton} label="New stream key" danger=${false} disabled=${renew.busy}
        question="The old key stops working at once. Go on?" yes="Make a new key"
        onConfirm=${async () => {
          const made = await renew.run(async () => {
            await call("newIngestKey");
            return true;
          });
          if (made && ask.done) await ask.run(() => call("readIngest"));
        }} />
    </div>` : null}
    ${renew.done ? html`<${OkMessage}>A new key is in place; OBS has it when it streamed here.<//>` : null}
    ${ask.done ? html`<dl>
      <dt>Server</dt><dd><code>${ask.done.server}</code></dd>
      <dt>Stream key</dt><dd><code>${ask.done.key}</code></dd>
      <dt>Vertical picture's key</dt><dd><code>${ask.done.vertical_key}</code></dd>
    </dl>` : null}
    <${ErrorMessage} error=${ask.error ?? renew.error} />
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
// and whether they fit; the last check the program kept until a new one.
function UploadCheck({ last }) {
  const check = useAction();
  const m = check.done ?? last;
  return html`<${Card} title="Upload" id="upload">
    <p class="muted">Measures this computer's upload and checks that every destination switched on answers.</p>
    <div class="actions">
      <button type="button" disabled=${check.busy} onClick=${() => check.run(() => call("checkUpload"))}>
        ${check.busy ? "Checking…" : "Check my upload"}</button>
    </div>
    <${ErrorMessage} error=${check.error} />
    ${m ? html`<p role="status">
      <${Pill} tone=${m.verdict.fits ? "ok" : "warn"}>${m.verdict.fits ? "Fits" : "Too much"}<//> ${m.verdict.message}
      ${check.done ? "" : html` <span class="muted">Checked ${new Date(m.at).toLocaleString()}.</span>`}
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
  const [options, setOptions] = useState(null);
  // The live frame doesn't ask OBS, so OBS's state is kept from the reads and changes that do.
  const [obs, setObs] = useState(null);
  const read = useAction();
  const readOptions = useAction();
  const frame = useLatest("golive");
  const switches = useAction();
  const reloadOptions = () => readOptions.run(async () => setOptions(await call("readQualityOptions")));
  const reload = async () => {
    const answer = await call("readGoLive");
    setView(answer);
    setObs(answer.obs);
    reloadOptions();
  };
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
        ${view.live ? ` ${view.stats.kbps ?? 0} kb/s${pictureText(view.stats)}` : ""}
        ${view.vertical_live ? html` <${Pill} tone="ok">The vertical picture is coming in too<//>${pictureText(view.vertical_stats)}` : null}
      </p>` : null}
      ${view && (view.main_failure || view.main_reconnect) ? html`<p role="alert" aria-label="Where the stream goes">
        ${view.main_failure ? html`<${Pill} tone="bad">It reaches no destination<//> ${view.main_failure}`
          : html`<${Pill} tone="warn">Every destination is reconnecting<//> ${view.main_reconnect}`}
      </p>` : null}
      <${Card} title="Destinations" id="destinations">
        ${list.length === 0 ? html`<p class="muted">None yet.</p>` : html`<ul class="list">
          ${list.map((d) => html`<${DestinationRow} key=${d.id} d=${d} all=${list}
            quality=${options ? options.destinations[d.id] : null} onChanged=${reload} />`)}
        </ul>`}
        <${ErrorMessage} error=${readOptions.error} />
      <//>
      <${Encodes} options=${options} />
      <${UploadCheck} last=${view ? view.upload : null} />
      <${AddServer} onAdded=${reload} />
      <${TestServer} />
      ${view ? html`<${Ingest} address=${view.ingest} />` : null}
      ${view ? html`<${VerticalCard} view=${view} onSaved=${reload} />` : null}
      ${view ? html`<${ObsCard} status=${obs} onStatus=${setObs} aitumOk=${view.aitum_ok} onSaved=${reload} />` : null}
      <${ProgramPicture} />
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
      ${view ? html`<${AdvancedCard} view=${view} onSaved=${reload} />` : null}
    </div>
  <//>`;
}
