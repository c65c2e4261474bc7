// The small parts every page is made of: page and card frames, labelled fields
// with their error text beside them, the API's messages, state pills (words
// and a mark, never colour alone), progress bars, copy and confirm buttons.
import { html, useEffect, useId, useLayoutEffect, useRef, useState } from "./html.js";
import { ApiError } from "./api.js";

let firstPage = true;

export function Page({ title, intro, children }) {
  const heading = useRef(null);
  useEffect(() => {
    // A page opened from the side bar takes the focus, so a keyboard or
    // screen-reader user starts at its top; the first page of a start doesn't.
    if (firstPage) {
      firstPage = false;
      return;
    }
    heading.current?.focus({ preventScroll: true });
  }, [title]);
  return html`<section class="page" aria-labelledby="page-title">
    <header>
      <h1 id="page-title" tabindex="-1" ref=${heading}>${title}</h1>
      ${intro ? html`<p>${intro}</p>` : null}
    </header>
    ${children}
  </section>`;
}

export function Card({ title, children, level = 2, id }) {
  const Heading = `h${level}`;
  return html`<section class="card" aria-labelledby=${id ? `${id}-title` : undefined} id=${id}>
    ${title ? html`<${Heading} id=${id ? `${id}-title` : undefined}>${title}<//>` : null}
    ${children}
  </section>`;
}

// A plain note for what the program can't do yet.
export function Later({ children }) {
  return html`<p class="later-note">${children}</p>`;
}

export function Pill({ tone = "idle", children }) {
  return html`<span class=${`pill ${tone}`}>${children}</span>`;
}

// The API's message and hint, or any other failure's text.
export function ErrorMessage({ error, id }) {
  if (!error) return null;
  const message = error instanceof ApiError || error.message ? error.message : String(error);
  return html`<div class="message error" role="alert" id=${id}>
    <strong>${message}</strong>
    ${error.hint ? html`<span class="hint">${error.hint}</span>` : null}
  </div>`;
}

export function OkMessage({ children }) {
  if (!children) return null;
  return html`<div class="message ok" role="status"><strong>${children}</strong></div>`;
}

function describedBy(...ids) {
  const s = ids.filter(Boolean).join(" ");
  return s || undefined;
}

// One labelled control with its help and its error text beside it.
function FieldFrame({ id, label, help, error, wide, children }) {
  return html`<div class=${wide ? "field wide" : "field"}>
    <label for=${id}>${label}</label>
    ${children}
    ${help ? html`<span class="help" id=${`${id}-help`}>${help}</span>` : null}
    ${error ? html`<span class="error" id=${`${id}-error`}>${error}</span>` : null}
  </div>`;
}

export function TextField({ label, value, onValue, error, help, wide, type = "text", ...rest }) {
  const id = useId();
  return html`<${FieldFrame} id=${id} label=${label} help=${help} error=${error} wide=${wide}>
    <input id=${id} type=${type} value=${value ?? ""} onInput=${(e) => onValue(e.currentTarget.value)}
      aria-invalid=${error ? "true" : undefined}
      aria-describedby=${describedBy(help && `${id}-help`, error && `${id}-error`)} ...${rest} />
  <//>`;
}

export function TextArea({ label, value, onValue, error, help, wide, ...rest }) {
  const id = useId();
  return html`<${FieldFrame} id=${id} label=${label} help=${help} error=${error} wide=${wide}>
    <textarea id=${id} value=${value ?? ""} onInput=${(e) => onValue(e.currentTarget.value)}
      aria-invalid=${error ? "true" : undefined}
      aria-describedby=${describedBy(help && `${id}-help`, error && `${id}-error`)} ...${rest}></textarea>
  <//>`;
}

export function SelectField({ label, value, onValue, options, error, help, wide, ...rest }) {
  const id = useId();
  return html`<${FieldFrame} id=${id} label=${label} help=${help} error=${error} wide=${wide}>
    <select id=${id} value=${value} onChange=${(e) => onValue(e.currentTarget.value)}
      aria-invalid=${error ? "true" : undefined}
      aria-describedby=${describedBy(help && `${id}-help`, error && `${id}-error`)} ...${rest}>
      ${options.map(([v, text]) => html`<option value=${v} selected=${v === value}>${text}</option>`)}
    </select>
  <//>`;
}

export function CheckField({ label, checked, onValue, help, error, disabled }) {
  const id = useId();
  return html`<div class="field">
    <span class="check">
      <input id=${id} type="checkbox" checked=${!!checked} disabled=${disabled}
        onChange=${(e) => onValue(e.currentTarget.checked)}
        aria-invalid=${error ? "true" : undefined}
        aria-describedby=${describedBy(help && `${id}-help`, error && `${id}-error`)} />
      <label for=${id}>${label}</label>
    </span>
    ${help ? html`<span class="help" id=${`${id}-help`}>${help}</span>` : null}
    ${error ? html`<span class="error" id=${`${id}-error`}>${error}</span>` : null}
  </div>`;
}

// A set of checkboxes for a list of values.
export function CheckGroup({ legend, values, options, onValue, error, help, wide = true }) {
  const id = useId();
  const toggle = (v, on) => onValue(on ? [...values, v].filter((x, i, all) => all.indexOf(x) === i) : values.filter((x) => x !== v));
  return html`<div class=${wide ? "field wide" : "field"}>
    <fieldset aria-invalid=${error ? "true" : undefined}
      aria-describedby=${describedBy(help && `${id}-help`, error && `${id}-error`)}>
      <legend>${legend}</legend>
      <div class="checks">
        ${options.map(([v, text]) => html`<span class="check">
          <input type="checkbox" id=${`${id}-${v}`} checked=${values.includes(v)}
            onChange=${(e) => toggle(v, e.currentTarget.checked)} />
          <label for=${`${id}-${v}`}>${text}</label>
        </span>`)}
      </div>
    </fieldset>
    ${help ? html`<span class="help" id=${`${id}-help`}>${help}</span>` : null}
    ${error ? html`<span class="error" id=${`${id}-error`}>${error}</span>` : null}
  </div>`;
}

// A bar with its numbers in words; `label` names what it measures.
export function Progress({ value, max, label, text }) {
  const share = max > 0 ? Math.max(0, Math.min(1, value / max)) : 0;
  return html`<div class="progress">
    <div class="track" role="progressbar" aria-label=${label} aria-valuemin="0" aria-valuemax=${max}
      aria-valuenow=${Math.max(0, Math.min(value, max))} aria-valuetext=${text}>
      <div class="fill" style=${`width: ${(share * 100).toFixed(1)}%`}></div>
    </div>
    <span class="numbers">${text}</span>
  </div>`;
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Some web views keep the clipboard API from pages: the older way still works there.
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    const done = document.execCommand("copy");
    area.remove();
    return done;
  }
}

export function CopyButton({ text, label = "Copy", what }) {
  const [state, setState] = useState("");
  return html`<span class="row">
    <button type="button" class="small" aria-label=${what ? `${label} ${what}` : undefined}
      onClick=${async () => setState((await copyText(text)) ? "Copied" : "Couldn't copy: select the text and copy it by hand.")}>
      ${label}
    </button>
    <span role="status" class="muted">${state}</span>
  </span>`;
}

// A button that asks once more before it acts.
export function ConfirmButton({ label, question, yes, onConfirm, danger = true, disabled, what }) {
  const [asking, setAsking] = useState(false);
  const yesRef = useRef(null);
  useEffect(() => {
    if (asking) yesRef.current?.focus();
  }, [asking]);
  if (!asking) {
    return html`<button type="button" class="small" disabled=${disabled}
      aria-label=${what ? `${label} ${what}` : undefined} onClick=${() => setAsking(true)}>${label}</button>`;
  }
  return html`<span class="row" role="group" aria-label=${question}>
    <span>${question}</span>
    <button type="button" class=${danger ? "small danger" : "small primary"} ref=${yesRef}
      onClick=${async () => {
        setAsking(false);
        await onConfirm();
      }}>${yes}</button>
    <button type="button" class="small" onClick=${() => setAsking(false)}>Keep it</button>
  </span>`;
}

// Runs one request for a control: its busy state, its error and its result.
export function useAction() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState(null);
  const [done, setDone] = useState(null);
  const run = async (fn) => {
    setBusy(true);
    setError(null);
    setDone(null);
    try {
      const result = await fn();
      setDone(result ?? true);
      return result;
    } catch (e) {
      setError(e);
      return undefined;
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, done, run, setError, setDone };
}

export function when(ms) {
  if (ms === null || ms === undefined) return "—";
  return new Date(ms).toLocaleString();
}

export function timeOf(ms) {
  return new Date(ms).toLocaleTimeString();
}

// Marks the page as drawn with its first data (once per page), for the tests and
// the benchmark: as soon as the document holds it, before it is painted.
export function useReady(name, ready) {
  useLayoutEffect(() => {
    if (!ready || document.body.dataset.ready === name) return;
    document.body.dataset.ready = name;
    performance.mark(`corvalith:ready:${name}`);
  }, [name, ready]);
}
