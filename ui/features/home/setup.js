// First-run set-up on the home page: the first overlay, with the look its
// alerts, chat and events start in, and the end of set-up (also by skipping).
// Shown while the status says set-up isn't done.
import { html, useEffect, useId, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, CopyButton, ErrorMessage, OkMessage, TextField, useAction } from "../../lib/components.js";

function ThemeChoice({ themes, value, onValue }) {
  const id = useId();
  return html`<div class="field wide">
    <fieldset>
      <legend>How alerts, chat and events look</legend>
      <div class="choices">
        ${themes.map((t) => html`<span class="check">
          <input type="radio" name=${id} id=${`${id}-${t.id}`} value=${t.id} checked=${t.id === value}
            aria-describedby=${`${id}-${t.id}-about`} onChange=${() => onValue(t.id)} />
          <label for=${`${id}-${t.id}`}>${t.name}</label>
          <span class="help" id=${`${id}-${t.id}-about`}>${t.description}</span>
        </span>`)}
      </div>
    </fieldset>
    <span class="help">You can change each widget's look later.</span>
  </div>`;
}

// The overlay with every widget's look set to `theme`.
function withTheme(overlay, theme) {
  const widgets = overlay.widgets.map((w) => (w.config && "theme" in w.config ? { ...w, config: { ...w.config, theme } } : w));
  return { name: overlay.name, width: overlay.width, height: overlay.height, widgets };
}

export function SetupCard({ onDone }) {
  const [themes, setThemes] = useState(null);
  const [theme, setTheme] = useState("molten");
  const [name, setName] = useState("Main");
  const [made, setMade] = useState(null);
  const load = useAction();
  const make = useAction();
  const skip = useAction();
  useEffect(() => {
    load.run(async () => setThemes(await call("listThemes")));
  }, []);
  const placed = placeError(make.error, [[/name/, "name"]], ["name"]);
  const submit = async (e) => {
    e.preventDefault();
    const overlay = await make.run(async () => {
      const first = await call("createOverlay", { body: { name, preset: "starter" } });
      const styled = theme === "molten" ? first : await call("editOverlay", { params: { id: first.id }, body: withTheme(first, theme) });
      await call("completeSetup");
      return styled;
    });
    if (overlay) setMade(overlay);
  };
  if (made) {
    return html`<${Card} title="Your first overlay is ready" id="setup">
      <${OkMessage}>Set-up is done.<//>
      <div class="field wide">
        <label for="first-overlay-url">Browser-source address of ${made.name}</label>
        <div class="row">
          <input id="first-overlay-url" class="secret" readonly value=${made.url} onFocus=${(e) => e.currentTarget.select()} />
          <${CopyButton} text=${made.url} what=${`the address of ${made.name}`} />
        </div>
        <span class="help">In OBS, add a Browser source of ${made.width} × ${made.height} with this address.</span>
      </div>
      <div class="actions">
        <a href="#/overlays">Open the overlays</a>
        <a href="#/alerts">Set up your alerts</a>
        <button type="button" onClick=${onDone}>Close</button>
      </div>
    <//>`;
  }
  return html`<${Card} title="Set up Corvalith" id="setup">
    <p>Make your first overlay: a page for OBS that shows your alerts, chat and latest events.</p>
    <${ErrorMessage} error=${load.error} />
    <form onSubmit=${submit} novalidate aria-label="First overlay">
      <div class="fields">
        <${TextField} label="Overlay name" value=${name} onValue=${setName} error=${placed.fields.name} help="Up to 60 characters." />
        ${themes ? html`<${ThemeChoice} themes=${themes} value=${theme} onValue=${setTheme} />` : null}
      </div>
      <${ErrorMessage} error=${placed.form || skip.error} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${make.busy || !themes}>Make my first overlay</button>
        <button type="button" disabled=${skip.busy} onClick=${async () => {
          const skipped = await skip.run(async () => {
            await call("completeSetup");
            return true;
          });
          if (skipped) onDone();
        }}>Skip set-up</button>
      </div>
    </form>
  <//>`;
}
