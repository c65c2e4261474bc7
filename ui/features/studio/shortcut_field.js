// A field that takes a key combination as it is pressed. While it has the focus
// the program's global shortcuts are let go, so the keys reach this field rather
// than the action they are bound to; they come back as soon as it loses the focus.
import { html, useId } from "../../lib/html.js";
import { call } from "../../lib/api.js";

const modifiers = new Set(["Control", "Shift", "Alt", "Meta", "OS"]);

// The combination in the Studio's words ("CmdOrCtrl+Shift+L"); none for a key
// the shortcuts can't name or a modifier pressed alone.
export function keyCombination(e) {
  if (modifiers.has(e.key)) return null;
  let key = null;
  if (/^[a-z0-9]$/i.test(e.key)) key = e.key.toUpperCase();
  else if (/^F([1-9]|1[0-9]|2[0-4])$/.test(e.key)) key = e.key;
  else if (e.key === " ") key = "Space";
  else if (["Home", "End", "PageUp", "PageDown", "Insert", "Delete", "Pause"].includes(e.key)) key = e.key;
  if (!key) return null;
  const parts = [];
  if (e.ctrlKey) parts.push("CmdOrCtrl");
  if (e.altKey) parts.push("Alt");
  if (e.shiftKey) parts.push("Shift");
  if (e.metaKey) parts.push("Super");
  return [...parts, key].join("+");
}

// A failed capture call only means the shortcuts stay as they are: the field still works.
const capture = (on) => call("captureKeys", { body: { on } }).catch(() => {});

export function ShortcutField({ label, value, onValue }) {
  const id = useId();
  return html`<div class="field">
    <label for=${id}>${label}</label>
    <div class="actions">
      <input id=${id} type="text" readonly value=${value ?? ""} placeholder="Press the keys"
        onFocus=${() => capture(true)} onBlur=${() => capture(false)}
        onKeyDown=${(e) => {
          if (e.key === "Tab") return;
          e.preventDefault();
          const keys = keyCombination(e);
          if (keys) onValue(keys);
        }} />
      <button type="button" onClick=${() => onValue("")}>Clear ${label}</button>
    </div>
  </div>`;
}
