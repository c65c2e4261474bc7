// Alert rules: the editor with the checks' own texts beside their fields,
// the saved rules, deleting, and giving one platform its own rule.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { savedList } from "../../lib/saved_list.js";
import {
  Card, CheckField, CheckGroup, ConfirmButton, ErrorMessage, Later, OkMessage, Pill, SelectField, TextField, useAction,
} from "../../lib/components.js";
import { alertKinds, platformName } from "../../lib/words.js";

export const savedRules = savedList("listAlertRules");

const rulePlatforms = [["twitch", "Twitch"], ["youtube", "YouTube"], ["kick", "Kick"], ["facebook", "Facebook"], ["tips", "Tips"]];
const splitPlatforms = [["twitch", "Twitch"], ["youtube", "YouTube"], ["kick", "Kick"], ["tips", "Tips"]];

// The look a new rule starts with; the editor changes its texts, timing and sound level.
function newLook() {
  return {
    id: "default", name: "Default", condition: null, priority: 0, weight: 1, title: "{name} followed!", body: "{message}",
    image: null, sound: null, volume: 70, duration_ms: 7000, tts: false, layout: "stack", css: "",
    anim: { in: "fade", out: "fade", text: "none", in_ms: 400, out_ms: 350, text_delay_ms: 150 },
    custom_enabled: false, html: "", fields: [], field_values: {},
  };
}

function draftOf(rule) {
  const look = rule.variations.find((v) => v.condition === null) ?? rule.variations[0];
  return {
    name: rule.name, enabled: rule.enabled, kinds: rule.kinds, platforms: rule.platforms, interrupt: rule.interrupt,
    title: look.title, body: look.body, seconds: String(look.duration_ms / 1000), volume: String(look.volume),
    tts: look.tts,
  };
}

function ruleOf(draft, base) {
  const looks = base ? base.variations : [newLook()];
  const index = Math.max(0, looks.findIndex((v) => v.condition === null));
  const seconds = Number(draft.seconds);
  const volume = Number(draft.volume);
  const variations = looks.map((v, i) => (i !== index ? v : {
    ...v, title: draft.title, body: draft.body, tts: draft.tts,
    duration_ms: Number.isFinite(seconds) ? Math.round(seconds * 1000) : v.duration_ms,
    volume: Number.isFinite(volume) ? Math.round(volume) : v.volume,
  }));
  return {
    id: base?.id ?? "", name: draft.name, enabled: draft.enabled, kinds: draft.kinds, platforms: draft.platforms,
    interrupt: draft.interrupt, variations,
  };
}

// Which field a refusal is about, by the checks' own words.
function ruleErrorRules(draft) {
  const inText = (text) => (m) => {
    const token = /unknown token '(\{[^']*\})'/.exec(m);
    return token ? text.includes(token[1]) : false;
  };
  return [
    [/event type/, "kinds"],
    [/volume/, "volume"],
    [/duration|entrance plus exit|exit timing|entrance timing/, "seconds"],
    [inText(draft.title), "title"],
    [inText(draft.body), "body"],
    [/unknown token|never closed|template|'\{'|'\}'/, "title"],
  ];
}

export function RuleEditor({ rule, onDone }) {
  const [draft, setDraft] = useState(() => (rule ? draftOf(rule) : {
    name: "", enabled: true, kinds: ["follow"], platforms: [], interrupt: false, title: "{name} followed!",
    body: "{message}", seconds: "7", volume: "70", tts: false,
  }));
  const save = useAction();
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  const placed = placeError(save.error, ruleErrorRules(draft), ["name", "kinds", "platforms", "enabled"]);
  const submit = async (e) => {
    e.preventDefault();
    const body = ruleOf(draft, rule);
    const saved = await save.run(() => (rule
      ? call("replaceAlertRule", { params: { id: rule.id }, body })
      : call("createAlertRule", { body })));
    if (saved) {
      savedRules.put(saved);
      onDone?.(saved);
    }
  };
  return html`<form onSubmit=${submit} novalidate aria-label=${rule ? `Edit ${rule.name}` : "New alert rule"}>
    <div class="fields">
      <${TextField} label="Name" value=${draft.name} onValue=${set("name")} error=${placed.fields.name} />
      <${CheckField} label="Switched on" checked=${draft.enabled} onValue=${set("enabled")} />
      <${CheckGroup} legend="Event types" values=${draft.kinds} options=${alertKinds} onValue=${set("kinds")}
        error=${placed.fields.kinds} />
      <${CheckGroup} legend="Platforms" values=${draft.platforms} options=${rulePlatforms} onValue=${set("platforms")}
        help="None ticked: every platform that has these event types." error=${placed.fields.platforms} />
      <${TextField} label="Title" value=${draft.title} onValue=${set("title")} error=${placed.fields.title} wide
        help="Placeholders such as {name}, {amount} and {message} are filled in for each alert." />
      <${TextField} label="Message" value=${draft.body} onValue=${set("body")} error=${placed.fields.body} wide />
      <${TextField} label="Shown for (seconds)" type="number" inputmode="decimal" value=${draft.seconds}
        onValue=${set("seconds")} help="1 to 60 seconds." error=${placed.fields.seconds} />
      <${TextField} label="Sound level (%)" type="number" inputmode="numeric" value=${draft.volume}
        onValue=${set("volume")} help="0 to 100." error=${placed.fields.volume} />
      <${CheckField} label="Read the message aloud" checked=${draft.tts} onValue=${set("tts")} />
      <${CheckField} label="Interrupt the alert on screen" checked=${draft.interrupt} onValue=${set("interrupt")} />
    </div>
    <${ErrorMessage} error=${placed.form} />
    <div class="actions">
      <button type="submit" class="primary" disabled=${save.busy}>${rule ? "Save the rule" : "Make the rule"}</button>
      ${onDone ? html`<button type="button" onClick=${() => onDone(null)}>Cancel</button>` : null}
    </div>
  </form>`;
}

// Behind a button: every rule has it, and most of them never need it.
function SplitForm({ rule }) {
  const [open, setOpen] = useState(false);
  const [platform, setPlatform] = useState("kick");
  const split = useAction();
  const placed = placeError(split.error, [[/./, "platform"]]);
  const run = async (e) => {
    e.preventDefault();
    const answer = await split.run(async () => {
      const made = await call("splitAlertRule", { params: { id: rule.id }, body: { platform } });
      savedRules.put(made.parent);
      savedRules.put(made.created);
      if (made.sibling) savedRules.put(made.sibling);
      return made;
    });
    if (answer) setOpen(false);
  };
  const made = split.done && split.done.created
    ? html`<${OkMessage}>${platformName(platform)} has its own rule now: ${split.done.created.name}.<//>` : null;
  if (!open) {
    return html`<button type="button" class="small" aria-expanded="false" onClick=${() => setOpen(true)}
        aria-label=${`Give one platform its own rule like ${rule.name}`}>Give one platform its own rule…</button>
      ${made}`;
  }
  return html`<form class="row" onSubmit=${run} novalidate aria-label=${`Split ${rule.name}`}>
    <${SelectField} label="Give one platform its own rule" value=${platform} onValue=${setPlatform}
      options=${splitPlatforms} error=${placed.fields.platform}
      help="That platform's alerts then follow a copy of this rule, which you can change on its own." />
    <button type="submit" disabled=${split.busy}>Split it off</button>
    <button type="button" onClick=${() => setOpen(false)}>Cancel</button>
    <${ErrorMessage} error=${placed.form} />
  </form>`;
}

function RuleItem({ rule }) {
  const [editing, setEditing] = useState(false);
  const remove = useAction();
  const platforms = rule.platforms.length ? rule.platforms.map(platformName).join(", ") : "Every platform";
  const kinds = rule.kinds.map((k) => alertKinds.find(([v]) => v === k)?.[1] ?? k).join(", ");
  return html`<li>
    <div class="row spread">
      <span><strong>${rule.name || "(no name)"}</strong> · ${kinds} · ${platforms}</span>
      <${Pill} tone=${rule.enabled ? "ok" : "idle"}>${rule.enabled ? "On" : "Off"}<//>
    </div>
    ${editing
      ? html`<${RuleEditor} rule=${rule} onDone=${() => setEditing(false)} />`
      : html`<div class="actions">
          <button type="button" class="small" onClick=${() => setEditing(true)} aria-label=${`Edit ${rule.name}`}>Edit</button>
          <${ConfirmButton} label="Delete" what=${rule.name} question=${`Delete ${rule.name || "this rule"}?`} yes="Delete"
            onConfirm=${() => remove.run(async () => {
              await call("deleteAlertRule", { params: { id: rule.id } });
              savedRules.remove(rule.id);
            })} />
          <${SplitForm} rule=${rule} />
        </div>`}
    <${ErrorMessage} error=${remove.error} />
  </li>`;
}

export function RulesCard() {
  const { records: rules, loaded, error } = savedRules.use();
  const [creating, setCreating] = useState(false);
  return html`<${Card} title="Alert rules" id="rules">
    <${ErrorMessage} error=${error} />
    ${loaded && !rules.length ? html`<p class="muted">No alert rules yet: nothing shows on your overlays until one matches.</p>` : null}
    ${rules.length ? html`<ul class="plain">${rules.map((r) => html`<${RuleItem} key=${r.id} rule=${r} />`)}</ul>` : null}
    ${creating
      ? html`<${Card} title="New alert rule" level=${3}><${RuleEditor} onDone=${() => setCreating(false)} /><//>`
      : html`<div class="actions"><button type="button" class="primary" onClick=${() => setCreating(true)}>New rule</button></div>`}
  <//>`;
}
