// A design's theme in OBS: what is in OBS now (each screen's scene, and
// whether OBS still has it), the plan the program proposes, putting a theme
// design in with where each screen goes (a scene of its own, on top of a scene of yours, in place of what it
// shows, or left out) and the options around it, and taking it out again.
// Each put or take-out shows its steps as OBS took them, a failed one beside
// the ones that went through.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CheckField, ErrorMessage, Pill, SelectField, TextField, useAction } from "../../lib/components.js";

const roles = [["", "No job"], ["starting", "Starting"], ["live", "Live"], ["brb", "Be right back"], ["ending", "Ending"]];
const places = [["new", "New scene"], ["on_top", "On top of a scene"], ["replace", "Replace a scene"], ["skip", "Skip"]];
const statusTones = { done: "ok", skipped: "idle", failed: "bad" };

function Steps({ steps }) {
  return html`<ol class="plain stack" aria-label="Steps">
    ${steps.map((s) => html`<li key=${s.id} class="row" data-theme-step=${s.id}>
      <${Pill} tone=${statusTones[s.status] ?? "idle"}>${s.status}<//><strong>${s.label}</strong><span>${s.detail}</span></li>`)}
  </ol>`;
}

function Applied({ applied }) {
  if (!applied) return html`<p class="muted" id="obs-theme-none">No theme is in OBS.</p>`;
  return html`<div class="stack" id="obs-theme-applied">
    <p>${applied.design_name} is in OBS.</p>
    <ul class="plain">${applied.screens.map((s) => html`<li key=${s.key} class="row" data-theme-screen=${s.key}>
      <span>${s.name}</span><span class="muted">${s.scene}</span>
      <${Pill} tone=${s.found === true ? "ok" : s.found === false ? "bad" : "idle"}>
        ${s.found === true ? "In OBS" : s.found === false ? "Gone from OBS" : "OBS not reached"}<//></li>`)}</ul>
  </div>`;
}

const newScreen = (key = "") => ({ key, place: "new", scene: "", under: "", role: "" });

function ScreenRow({ screen, index, scenes, onChange, onRemove }) {
  const set = (k) => (v) => onChange({ ...screen, [k]: v });
  const choices = [["", "Pick a scene"], ...scenes.map((n) => [n, n])];
  return html`<fieldset class="row" data-plan-screen=${index}>
    <legend>Screen ${index + 1}</legend>
    <${TextField} label="Screen key" value=${screen.key} onValue=${set("key")} help="starting_soon, brb, ending…" />
    <${SelectField} label="Goes" value=${screen.place} onValue=${set("place")} options=${places} />
    ${screen.place === "on_top" || screen.place === "replace"
      ? html`<${SelectField} label="Scene" value=${screen.scene} onValue=${set("scene")} options=${choices} />` : null}
    ${screen.place === "skip" ? null : html`
      <${SelectField} label="Under it" value=${screen.under} onValue=${set("under")}
        options=${[["", "Nothing"], ...scenes.map((n) => [n, n])]} />
      <${SelectField} label="Job" value=${screen.role} onValue=${set("role")} options=${roles} />`}
    <button type="button" onClick=${onRemove}>Remove screen</button>
  </fieldset>`;
}

function planOf(form) {
  const screens = form.screens.filter((s) => s.key.trim() !== "").map((s) => {
    const place = s.place === "on_top" || s.place === "replace" ? { kind: s.place, scene: s.scene } : { kind: s.place };
    const out = { key: s.key.trim(), place };
    if (s.place !== "skip" && s.under !== "") out.under = s.under;
    if (s.place !== "skip" && s.role !== "") out.role = s.role;
    return out;
  });
  return { prefix: form.prefix, screens, switch_to_starting: form.switchToStarting, hide_old: form.hideOld,
    alert_style: form.alertStyle, mic_on_breaks: form.micOnBreaks };
}

export function ObsThemeCard({ scenes, onChanged }) {
  const read = useAction();
  const act = useAction();
  const [applied, setApplied] = useState(undefined);
  const [steps, setSteps] = useState(null);
  const [form, setForm] = useState({ design: "", prefix: "", screens: [], switchToStarting: true, alertStyle: true,
    micOnBreaks: false, hideOld: [] });
  useEffect(() => {
    read.run(async () => setApplied(await call("readObsTheme")));
  }, []);
  const set = (k) => (v) => setForm({ ...form, [k]: v });
  const setScreen = (i) => (next) => setForm({ ...form, screens: form.screens.map((s, j) => (j === i ? next : s)) });
  const finish = async (result, said) => {
    setSteps(result.steps);
    setApplied(result.applied);
    if (onChanged) await onChanged();
    return said;
  };
  const put = (e) => {
    e.preventDefault();
    act.run(async () => {
      // With no screens listed, Corvalith proposes the plan itself.
      const listed = form.screens.some((s) => s.key.trim() !== "");
      const result = await call("putThemeInObs", listed ? { params: { id: form.design.trim() }, body: planOf(form) }
        : { params: { id: form.design.trim() }, empty: true });
      return finish(result, "The theme went into OBS.");
    });
  };
  const propose = () => act.run(async () => {
    const p = await call("proposeThemePlan", { params: { id: form.design.trim() } });
    setForm({ ...form, prefix: p.plan.prefix, switchToStarting: p.plan.switch_to_starting, alertStyle: p.plan.alert_style,
      micOnBreaks: p.plan.mic_on_breaks, hideOld: p.plan.hide_old,
      screens: p.plan.screens.map((s) => ({ key: s.key, place: s.place.kind, scene: s.place.scene ?? "",
        under: s.under ?? "", role: s.role ?? "" })) });
    return p.old_widgets.length ? `Proposed. ${p.plan.hide_old.length} of the other services' widgets would be hidden.`
      : "Proposed.";
  });
  const takeOut = () => act.run(async () => finish(await call("takeObsThemeOut"), "The theme came out of OBS."));
  const fromApplied = () => setForm({ ...form, design: applied.design_id,
    screens: applied.screens.map((s) => ({ ...newScreen(s.key), role: s.role ?? "" })) });
  return html`<${Card} title="Theme in OBS" id="obs-theme">
    <${ErrorMessage} error=${read.error} />
    ${applied === undefined ? null : html`<${Applied} applied=${applied} />`}
    ${applied ? html`<div class="actions">
      <button type="button" disabled=${act.busy} onClick=${takeOut}>Take out of OBS</button>
      <button type="button" disabled=${act.busy} onClick=${fromApplied}>Change where its screens go</button></div>` : null}
    <form class="form" onSubmit=${put} aria-label="Put into OBS">
      <${TextField} label="Theme design" value=${form.design} onValue=${set("design")} help="The id of a theme design." />
      <${TextField} label="Scene name prefix" value=${form.prefix} onValue=${set("prefix")}
        help="Put in front of the names of new scenes; 40 characters at most." />
      ${form.screens.map((s, i) => html`<${ScreenRow} key=${i} index=${i} screen=${s} scenes=${scenes ?? []}
        onChange=${setScreen(i)} onRemove=${() => setForm({ ...form, screens: form.screens.filter((_, j) => j !== i) })} />`)}
      <div class="actions"><button type="button" disabled=${act.busy || form.design.trim() === ""} onClick=${propose}>
        Propose where screens go</button>
        <button type="button" onClick=${() => setForm({ ...form, screens: [...form.screens, newScreen()] })}>
        Add a screen</button></div>
      <p class="muted">${form.screens.length === 0 ? "Without screens listed, Corvalith proposes where each screen goes." : ""}</p>
      <${CheckField} label="Switch OBS to the starting screen" checked=${form.switchToStarting} onValue=${set("switchToStarting")} />
      <${CheckField} label="Use the theme's alert style" checked=${form.alertStyle} onValue=${set("alertStyle")} />
      <${CheckField} label="Add my microphone to break screens" checked=${form.micOnBreaks} onValue=${set("micOnBreaks")} />
      <div class="actions"><button type="submit" disabled=${act.busy || form.design.trim() === ""}>Put into OBS</button></div>
    </form>
    <${ErrorMessage} error=${act.error} />
    ${typeof act.done === "string" ? html`<p role="status">${act.done}</p>` : null}
    ${steps ? html`<${Steps} steps=${steps} />` : null}
  <//>`;
}
