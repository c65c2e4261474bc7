// A kind's settings as a form of its own fields (the options the Studio lists
// for a source, a filter or a new source of a kind): switches, numbers within
// their limits, choices, texts, files and colours, each shown only while the
// setting it depends on allows. Only what the user changed is handed on.
import { html, useEffect, useState } from "../../lib/html.js";
import { CheckField, ErrorMessage, OkMessage, SelectField, TextArea, TextField, useAction } from "../../lib/components.js";
import { BrowseButton } from "../../lib/file_pick.js";

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Colours are kept as the collection file keeps them: 0xAABBGGRR.
const hex2 = (n) => n.toString(16).padStart(2, "0");
export function colourText(value) {
  const v = Number(value ?? 0) >>> 0;
  return `#${hex2(v & 0xff)}${hex2((v >>> 8) & 0xff)}${hex2((v >>> 16) & 0xff)}`;
}
export function colourValue(text, old) {
  const r = parseInt(text.slice(1, 3), 16), g = parseInt(text.slice(3, 5), 16), b = parseInt(text.slice(5, 7), 16);
  const alpha = old === undefined || old === null ? 0xff : (Number(old) >>> 24) & 0xff;
  return ((alpha << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

// Every option, groups opened, with the group's own switch where it has one.
function flatten(options) {
  return options.flatMap((o) => (o.group?.length ? [...(o.checkable ? [o] : []), ...flatten(o.group)] : [o]));
}

// The fields this form edits; fonts and editable lists keep the generic setting form.
const edits = (o) => ["bool", "int", "float", "text", "list", "path", "color", "color_alpha"].includes(o.kind) || o.checkable;

export function startValues(options, values) {
  const start = {};
  for (const o of flatten(options)) {
    if (!edits(o)) continue;
    start[o.key] = values && o.key in values ? values[o.key] : o.default;
  }
  return start;
}

function shown(o, draft) {
  if (o.visible === false) return false;
  const when = o.shown_when;
  return !when || when.values.some((v) => same(v, draft[when.key]));
}

// A number's text checked against its option's limits: the value, or the reason it isn't one.
function numberOf(o, text) {
  if (String(text).trim() === "") return { error: "A number." };
  const n = Number(text);
  if (!Number.isFinite(n) || (o.kind === "int" && !Number.isInteger(n))) {
    return { error: o.kind === "int" ? "A whole number." : "A number." };
  }
  if ((o.min !== null && o.min !== undefined && n < o.min) || (o.max !== null && o.max !== undefined && n > o.max)) {
    return { error: `From ${o.min} to ${o.max}.` };
  }
  return { value: n };
}

function OptionField({ o, draft, setDraft, texts, setTexts, errors }) {
  const value = draft[o.key];
  const put = (v) => setDraft((d) => ({ ...d, [o.key]: v }));
  const disabled = o.enabled === false;
  const help = [o.help, o.suffix && `In ${o.suffix.trim()}.`].filter(Boolean).join(" ") || undefined;
  if (o.kind === "bool" || o.checkable) {
    return html`<${CheckField} label=${o.label} checked=${!!value} onValue=${put} help=${help} disabled=${disabled} />`;
  }
  if (o.kind === "int" || o.kind === "float") {
    const text = texts[o.key] ?? (value === undefined || value === null ? "" : String(value));
    return html`<${TextField} label=${o.label} type="number" inputmode=${o.kind === "int" ? "numeric" : "decimal"}
      value=${text} min=${o.min ?? undefined} max=${o.max ?? undefined} step=${o.step ?? undefined} disabled=${disabled}
      help=${help ?? (o.min !== null && o.min !== undefined ? `${o.min} to ${o.max}.` : undefined)} error=${errors[o.key]}
      onValue=${(t) => {
        setTexts((all) => ({ ...all, [o.key]: t }));
        const n = numberOf(o, t);
        if (n.value !== undefined) put(n.value);
      }} />`;
  }
  if (o.kind === "list") {
    const at = o.values.findIndex((v) => same(v, value));
    const choices = o.choices.map((label, i) => [String(i), label]);
    if (at < 0) choices.unshift(["", value === undefined || value === null ? "Not chosen" : String(value)]);
    return html`<${SelectField} label=${o.label} value=${at < 0 ? "" : String(at)} options=${choices} help=${help}
      disabled=${disabled} onValue=${(i) => i !== "" && put(o.values[Number(i)])} />`;
  }
  if (o.kind === "color" || o.kind === "color_alpha") {
    return html`<${TextField} label=${o.label} type="color" value=${colourText(value)} help=${help} disabled=${disabled}
      onValue=${(t) => put(colourValue(t, value))} />`;
  }
  if (o.kind === "text" && o.text_type === "multiline") {
    return html`<${TextArea} label=${o.label} value=${value ?? ""} onValue=${put} help=${help} disabled=${disabled}
      wide=${true} class=${o.monospace ? "mono" : undefined} />`;
  }
  const field = html`<${TextField} label=${o.label} value=${value ?? ""} onValue=${put} disabled=${disabled}
    help=${help ?? (o.kind === "path" ? "The file's full path on this computer." : undefined)} />`;
  if (o.kind !== "path") return field;
  return html`<div class="with-browse">${field}
    <${BrowseButton} kind="file" filter=${o.filter ?? ""} label=${o.label} disabled=${disabled} onPath=${put} /></div>`;
}

// Fields of every option shown now, in the kind's order.
export function OptionFields({ options, draft, setDraft, texts, setTexts, errors }) {
  const shownOptions = flatten(options).filter((o) => edits(o) && shown(o, draft));
  return html`<div class="fields">
    ${shownOptions.map((o) => html`<${OptionField} key=${o.key} o=${o} draft=${draft} setDraft=${setDraft}
      texts=${texts} setTexts=${setTexts} errors=${errors} />`)}
  </div>`;
}

// The numbers' texts checked: their errors by key, none when every one reads.
export function optionErrors(options, texts) {
  const errors = {};
  for (const o of flatten(options)) {
    if ((o.kind === "int" || o.kind === "float") && o.key in texts) {
      const n = numberOf(o, texts[o.key]);
      if (n.error) errors[o.key] = n.error;
    }
  }
  return errors;
}

// The members of `draft` that differ from `start`.
export function changedValues(start, draft) {
  return Object.fromEntries(Object.entries(draft).filter(([k, v]) => !same(v, start[k])));
}

// A saved thing's settings edited through its options; `onSave` gets the changed members.
export function OptionsForm({ options, values, label, onSave }) {
  const [start, setStart] = useState(() => startValues(options, values));
  const [draft, setDraft] = useState(start);
  const [texts, setTexts] = useState({});
  const [errors, setErrors] = useState({});
  const act = useAction();
  useEffect(() => {
    const s = startValues(options, values);
    setStart(s);
    setDraft(s);
    setTexts({});
    setErrors({});
  }, [options, values]);
  const changed = changedValues(start, draft);
  const touched = Object.keys(changed).length > 0 || Object.keys(texts).length > 0;
  const submit = (e) => {
    e.preventDefault();
    const found = optionErrors(options, texts);
    setErrors(found);
    if (Object.keys(found).length) return;
    act.run(async () => {
      if (Object.keys(changed).length === 0) return "Nothing is changed.";
      await onSave(changed);
      const n = Object.keys(changed).length;
      return n === 1 ? "1 setting is changed." : `${n} settings are changed.`;
    });
  };
  return html`<form onSubmit=${submit} novalidate aria-label=${label}>
    <${OptionFields} options=${options} draft=${draft} setDraft=${setDraft} texts=${texts} setTexts=${setTexts}
      errors=${errors} />
    <div class="actions"><button type="submit" class="small" disabled=${act.busy || !touched}>
      Save the settings</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </form>`;
}
