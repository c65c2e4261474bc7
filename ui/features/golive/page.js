// Go live: the servers of your own that the stream goes to, each tested
// before going live, and the switches of upload protection and Auto Quality.
// The saved list shows once a change here answers it; the live status of each
// destination comes with the go-live status.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import {
  Card, CheckField, ConfirmButton, ErrorMessage, Later, OkMessage, Page, Pill, SelectField, TextField, useAction, useReady,
} from "../../lib/components.js";

const kindNames = { twitch: "Twitch", youtube: "YouTube", kick: "Kick", custom: "Server of your own" };
const emptyServer = { name: "", url: "", key: "", canvas: "main" };

function ReachLine({ result }) {
  if (!result) return null;
  return html`<p role="status">
    <${Pill} tone=${result.ok ? "ok" : "warn"}>${result.ok ? "Answers" : "No"}<//>
    ${" "}${result.message}${result.rtt_ms !== undefined ? ` (${result.rtt_ms} ms)` : ""}
    ${result.srt_latency_ms !== undefined ? ` Try an SRT latency of ${result.srt_latency_ms} ms.` : ""}
  </p>`;
}

function DestinationRow({ d, config, onRemoved, onConfig }) {
  const test = useAction();
  const change = useAction();
  const label = d.name ?? kindNames[d.kind] ?? d.kind;
  return html`<li>
    <div class="row">
      <strong>${label}</strong>
      <span class="muted">${d.url ?? kindNames[d.kind]}${d.canvas === "vertical" ? " · vertical picture" : ""}</span>
      ${config ? html`<${CheckField} label=${`Send to ${label}`} checked=${d.enabled}
        onValue=${(on) => change.run(async () => onConfig(await call("orderDestinations", {
          body: { destinations: config.destinations.map((x) => ({ id: x.id, enabled: x.id === d.id ? on : x.enabled })) },
        })))} />` : html`<${Pill} tone=${d.enabled ? "ok" : "idle"}>${d.enabled ? "On" : "Off"}<//>`}
      <button type="button" class="small" aria-label=${`Test ${label}`} disabled=${test.busy}
        onClick=${() => test.run(() => call("testDestination", { params: { id: d.id } }))}>Test</button>
      ${d.kind === "twitch" && d.canvas !== "vertical" ? html`<${CheckField} label=${`Enhanced broadcasting for ${label}`}
        checked=${d.enhanced} onValue=${(on) => change.run(async () => onConfig(await call("setEnhanced", { params: { id: d.id }, body: { on } })))} />` : null}
      ${d.kind === "custom" ? html`<${ConfirmButton} label="Remove" what=${label} question=${`Remove ${label} and its stream key?`}
        yes="Remove" onConfirm=${() => change.run(async () => {
          await call("removeDestination", { params: { id: d.id } });
          onRemoved(d.id);
        })} />` : null}
    </div>
    <${ReachLine} result=${test.done} />
    <${ErrorMessage} error=${test.error ?? change.error} />
  </li>`;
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
      onAdded(made);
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

export default function GoLive() {
  // The saved configuration, once a change answered it; before that only what was added here.
  const [config, setConfig] = useState(null);
  const [added, setAdded] = useState([]);
  const switches = useAction();
  useReady("golive", true);
  const list = config ? config.destinations : added;
  const toggle = (name, on) => switches.run(async () => setConfig(await call(name, { body: { on } })));
  return html`<${Page} title="Go live" intro="Where the stream goes: the platforms and servers of your own.">
    <div class="stack">
      <${Later}>The live status and quality of each destination, and the list saved before this page opened, come with
        the go-live status in a later version of Corvalith. Switching upload protection below shows the whole list.<//>
      <${Card} title="Destinations" id="destinations">
        ${list.length === 0 ? html`<p class="muted">None shown yet.</p>` : html`<ul class="list">
          ${list.map((d) => html`<${DestinationRow} key=${d.id} d=${d} config=${config} onConfig=${setConfig}
            onRemoved=${(id) => {
              setAdded((a) => a.filter((x) => x.id !== id));
              setConfig((c) => (c ? { ...c, destinations: c.destinations.filter((x) => x.id !== id) } : c));
            }} />`)}
        </ul>`}
      <//>
      <${AddServer} onAdded=${(d) => {
        setAdded((a) => [...a, d]);
        setConfig((c) => (c ? { ...c, destinations: [...c.destinations, d] } : c));
      }} />
      <${TestServer} />
      <${Card} title="Protection and quality" id="switches">
        ${config ? html`
          <${CheckField} label="Upload protection" checked=${config.protect}
            help="Pauses the last destinations when the upload can't carry them all."
            onValue=${(on) => toggle("setProtection", on)} />
          <${CheckField} label="Auto Quality" checked=${config.auto_quality}
            help="Lowers the bitrate while the connection struggles." onValue=${(on) => toggle("setAutoQuality", on)} />`
        : html`<div class="actions">
          <button type="button" onClick=${() => toggle("setProtection", true)}>Turn upload protection on</button>
          <button type="button" onClick=${() => toggle("setProtection", false)}>Turn upload protection off</button>
          <button type="button" onClick=${() => toggle("setAutoQuality", true)}>Turn Auto Quality on</button>
          <button type="button" onClick=${() => toggle("setAutoQuality", false)}>Turn Auto Quality off</button>
        </div>`}
        <${ErrorMessage} error=${switches.error} />
        ${switches.done ? html`<${OkMessage}>Saved.<//>` : null}
      <//>
    </div>
  <//>`;
}
