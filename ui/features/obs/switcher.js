// Be right back in OBS: which scene it puts on air, and when it does so by
// itself (during ads, when a camera goes black, after minutes away). Only
// the members shown here are sent; the other scene automations keep theirs.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CheckField, ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";

export function ObsSwitcherCard({ scenes }) {
  const read = useAction();
  const save = useAction();
  const [form, setForm] = useState(null);
  const take = (c) => setForm({ brb_scene: c.brb_scene ?? "", brb_on_ads: c.brb_on_ads, brb_when_black: c.brb_when_black,
    away_minutes: String(c.away_minutes) });
  useEffect(() => {
    read.run(async () => take(await call("readObsSwitcher")));
  }, []);
  if (!form) return html`<${Card} title="Be right back" id="obs-switcher"><${ErrorMessage} error=${read.error} /><//>`;
  const set = (k) => (v) => setForm({ ...form, [k]: v });
  const names = [...new Set([...(scenes ?? []), ...(form.brb_scene ? [form.brb_scene] : [])])];
  const submit = (e) => {
    e.preventDefault();
    save.run(async () => {
      take(await call("changeObsSwitcher", { body: {
        brb_scene: form.brb_scene === "" ? null : form.brb_scene, brb_on_ads: form.brb_on_ads,
        brb_when_black: form.brb_when_black, away_minutes: Number(form.away_minutes),
      } }));
      return "Be right back is saved.";
    });
  };
  return html`<${Card} title="Be right back" id="obs-switcher">
    <form class="form" onSubmit=${submit} aria-label="Be right back">
      <${SelectField} label="BRB scene" value=${form.brb_scene} onValue=${set("brb_scene")}
        options=${[["", "None"], ...names.map((n) => [n, n])]} />
      <${CheckField} label="Switch to it during ads" checked=${form.brb_on_ads} onValue=${set("brb_on_ads")} />
      <${CheckField} label="Switch to it when a camera goes black" checked=${form.brb_when_black}
        onValue=${set("brb_when_black")} />
      <${TextField} label="Minutes away before it switches" value=${form.away_minutes} onValue=${set("away_minutes")}
        inputmode="numeric" help="0 (off) to 60." />
      <div class="actions"><button type="submit" disabled=${save.busy}>Save</button></div>
    </form>
    <${ErrorMessage} error=${save.error ?? read.error} />
    <${OkMessage}>${typeof save.done === "string" ? save.done : null}<//>
  <//>`;
}
