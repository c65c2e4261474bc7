// The advanced go-live settings, saved as a whole: when upload protection
// pauses a destination and brings it back, how much upload is kept free, the
// local ingest's port, the connection and IP family the streams go out on,
// whether the platforms' limits are ignored, and each destination's own
// options (another ingest server, retry waits, a standby backup, simulcast).
// A refusal names the setting it is about ("rules.slow_pct: …") and shows
// beside it.
import { html, useEffect, useState } from "../../lib/html.js";
import { ApiError, call } from "../../lib/api.js";
import {
  Card, CheckField, ErrorMessage, OkMessage, SelectField, TextField, useAction,
} from "../../lib/components.js";

const families = [["auto", "Either"], ["v4", "IPv4 only"], ["v6", "IPv6 only"]];
const perDefaults = { server: null, first_retry_s: 1, max_retry_s: 30, backup: null, simulcast: false };

// The setting a refusal is about, by the path it starts with.
function refusalAt(error) {
  if (!(error instanceof ApiError) || error.code !== "invalid") return null;
  const m = /^([^:\s]+):/.exec(error.message);
  return m ? m[1] : null;
}

// Every setting the card has a field for, by the path a refusal names it with.
function fieldPaths(list) {
  const paths = new Set(["keep_free_pct", "port", "bind", "ignore_service_limits"]);
  for (const k of ["slow_pct", "trouble_s", "calm_s", "first_pause_s", "max_pause_s", "first_to_pause"]) {
    paths.add(`rules.${k}`);
  }
  for (const d of list) {
    for (const k of ["backup", "first_retry_s", "max_retry_s"]) paths.add(`per.${d.id}.${k}`);
    if (d.kind !== "custom") paths.add(`per.${d.id}.server`);
    if (d.direct === "whip") paths.add(`per.${d.id}.simulcast`);
  }
  return paths;
}

function DestinationOptions({ d, all, per, onPer, errorAt }) {
  const set = (key, number) => (value) => onPer({ ...per, [key]: number ? Number(value) : value });
  const others = all.filter((o) => o.id !== d.id && o.canvas === d.canvas);
  const at = (key) => errorAt(`per.${d.id}.${key}`);
  return html`<fieldset>
    <legend>${d.name}</legend>
    <div class="fields">
      <${SelectField} label=${`Standby backup for ${d.name}`} value=${per.backup ?? ""} error=${at("backup")}
        onValue=${(v) => onPer({ ...per, backup: v === "" ? null : v })}
        options=${[["", "None"], ...others.map((o) => [o.id, o.name])]} />
      <${TextField} label=${`First retry wait of ${d.name} (s)`} type="number" min="1" max="30"
        value=${per.first_retry_s} onValue=${set("first_retry_s", true)} error=${at("first_retry_s")} />
      <${TextField} label=${`Longest retry wait of ${d.name} (s)`} type="number" min="1" max="600"
        value=${per.max_retry_s} onValue=${set("max_retry_s", true)} error=${at("max_retry_s")} />
      ${d.kind === "custom" ? null : html`<${TextField} label=${`Other ingest server for ${d.name}`} wide
        value=${per.server ?? ""} onValue=${(v) => onPer({ ...per, server: v.trim() === "" ? null : v })}
        error=${at("server")} help="An RTMP or RTMPS address; empty takes the platform's own." />`}
      ${d.direct === "whip" ? html`<${CheckField} label=${`Simulcast to ${d.name}`} checked=${per.simulcast}
        onValue=${(on) => onPer({ ...per, simulcast: on })} error=${at("simulcast")}
        help="Sends the lighter stream beside the full one, for the server to pick from." />` : null}
    </div>
  </fieldset>`;
}

export function AdvancedCard({ view, onSaved }) {
  const [draft, setDraft] = useState(view.advanced);
  const [networks, setNetworks] = useState([]);
  const saving = useAction();
  const listing = useAction();
  useEffect(() => setDraft(view.advanced), [JSON.stringify(view.advanced)]);
  useEffect(() => {
    listing.run(async () => setNetworks(await call("listNetworks")));
  }, []);
  const rules = (key, number) => (value) =>
    setDraft((d) => ({ ...d, rules: { ...d.rules, [key]: number ? Number(value) : value } }));
  const set = (key, number) => (value) => setDraft((d) => ({ ...d, [key]: number ? Number(value) : value }));
  const refused = refusalAt(saving.error);
  const errorAt = (path) => (refused === path ? saving.error.message : null);
  const list = view.destinations;
  const submit = async (e) => {
    e.preventDefault();
    if (await saving.run(() => call("setGoLiveAdvanced", { body: draft }))) await onSaved();
  };
  const binds = [["", "Any connection"], ...networks.map((n) => [n.name, `${n.name} (${n.ip})`])];
  if (draft.bind && !binds.some(([v]) => v === draft.bind)) binds.push([draft.bind, draft.bind]);
  return html`<form onSubmit=${submit} novalidate aria-label="Advanced settings">
    <${Card} title="Advanced" id="advanced">
      <p class="muted">Saved all together; a setting left as it is keeps its value.</p>
      <fieldset>
        <legend>Upload protection</legend>
        <div class="fields">
          <${TextField} label="Slow when below (percent of the need)" type="number" min="50" max="95"
            value=${draft.rules.slow_pct} onValue=${rules("slow_pct", true)} error=${errorAt("rules.slow_pct")} />
          <${TextField} label="Slow for (s) before a pause" type="number" min="2" max="30"
            value=${draft.rules.trouble_s} onValue=${rules("trouble_s", true)} error=${errorAt("rules.trouble_s")} />
          <${TextField} label="Calm for (s) before bringing one back" type="number" min="5" max="120"
            value=${draft.rules.calm_s} onValue=${rules("calm_s", true)} error=${errorAt("rules.calm_s")} />
          <${TextField} label="First pause (s)" type="number" min="10" max="3600" value=${draft.rules.first_pause_s}
            onValue=${rules("first_pause_s", true)} error=${errorAt("rules.first_pause_s")} />
          <${TextField} label="Longest pause (s)" type="number" min="10" max="7200" value=${draft.rules.max_pause_s}
            onValue=${rules("max_pause_s", true)} error=${errorAt("rules.max_pause_s")} />
          <${SelectField} label="Paused first" value=${draft.rules.first_to_pause ?? ""}
            error=${errorAt("rules.first_to_pause")}
            onValue=${(v) => setDraft((d) => ({ ...d, rules: { ...d.rules, first_to_pause: v === "" ? null : v } }))}
            options=${[["", "The last in the list"], ...list.map((d) => [d.id, d.name])]} />
        </div>
      </fieldset>
      <fieldset>
        <legend>Connection</legend>
        <div class="fields">
          <${TextField} label="Upload kept free (percent)" type="number" min="0" max="50" value=${draft.keep_free_pct}
            onValue=${set("keep_free_pct", true)} error=${errorAt("keep_free_pct")} />
          <${TextField} label="Local ingest port" type="number" min="1024" max="65535" value=${draft.port}
            onValue=${set("port", true)} error=${errorAt("port")} help="From the next start." />
          <${SelectField} label="Send through" value=${draft.bind ?? ""} options=${binds} error=${errorAt("bind")}
            onValue=${(v) => setDraft((d) => ({ ...d, bind: v === "" ? null : v }))} />
          <${SelectField} label="IP family" value=${draft.ip_family} onValue=${set("ip_family")} options=${families} />
          <${CheckField} label="Ignore the platforms' limits" checked=${draft.ignore_service_limits}
            onValue=${set("ignore_service_limits")} error=${errorAt("ignore_service_limits")}
            help="Sends the quality you pick even where a platform asks for less." />
        </div>
        <${ErrorMessage} error=${listing.error} />
      </fieldset>
      ${list.map((d) => html`<${DestinationOptions} key=${d.id} d=${d} all=${list}
        per=${{ ...perDefaults, ...(draft.per[d.id] ?? {}) }} errorAt=${errorAt}
        onPer=${(per) => setDraft((x) => ({ ...x, per: { ...x.per, [d.id]: per } }))} />`)}
      <${ErrorMessage} error=${refused && fieldPaths(list).has(refused) ? null : saving.error} />
      <div class="actions">
        <button type="submit" disabled=${saving.busy}>Save the advanced settings</button>
        ${saving.done ? html`<${OkMessage}>Saved.<//>` : null}
      </div>
    <//>
  </form>`;
}
