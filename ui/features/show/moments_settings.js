// The moments settings: what counts as a big moment, the chat speed that makes
// a spike, the markers and where they go, and the moment's sound. Only the
// members changed are sent; the answer is the settings whole.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { Card, CheckField, ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";

const numbers = [
  ["big_tip", "Big tip", "0 to 100,000,000."], ["big_gift_value", "Big gift value", "0 to 100,000,000."],
  ["big_sub_gift", "Big gift of subscriptions", "0 to 1,000."], ["raid_viewers", "Raid viewers", "0 to 1,000,000."],
  ["spike_factor", "Chat spike: times the usual speed", "2 to 10."], ["spike_min", "Chat spike: messages at least", "5 to 500."],
  ["volume", "Sound volume", "0 to 100."],
];
const switches = [
  ["first_chatters", "First-time chatters are moments"], ["markers", "Drop a marker at each moment"],
  ["twitch_markers", "Also as Twitch markers"], ["youtube_chapters", "Also as YouTube chapters"],
];
const sounds = [["chime", "Chime"], ["coin", "Coin"], ["bell", "Bell"], ["none", "None"]];
const fieldNames = [...numbers.map(([k]) => k), ...switches.map(([k]) => k), "sound"];

const textsOf = (config) => Object.fromEntries(numbers.map(([k]) => [k, String(config[k])]));

export function MomentsSettings() {
  const [config, setConfig] = useState(null);
  const [texts, setTexts] = useState({});
  const [draft, setDraft] = useState({});
  const load = useAction();
  const act = useAction();
  const take = (now) => {
    setConfig(now);
    setTexts(textsOf(now));
    setDraft({ ...now });
  };
  useEffect(() => { load.run(async () => take(await call("readMomentsConfig"))); }, []);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const changed = {};
      for (const [k] of numbers) if (texts[k] !== String(config[k])) changed[k] = Number(texts[k]);
      for (const k of [...switches.map(([k]) => k), "sound"]) if (draft[k] !== config[k]) changed[k] = draft[k];
      take(await call("changeMomentsConfig", { body: changed }));
      return Object.keys(changed).length ? "The moments settings are saved." : "Nothing changed.";
    });
  };
  // Each refusal names its member before the colon.
  const placed = placeError(act.error, fieldNames.map((k) => [new RegExp(`^${k}:`), k]), fieldNames);
  const errorOf = (k) => placed.fields[k];
  return html`<${Card} title="Moments" id="moments-settings">
    <${ErrorMessage} error=${load.error} />
    ${config ? html`<form onSubmit=${submit} novalidate aria-label="Moments settings">
      <div class="fields">
        ${numbers.map(([k, label, help]) => html`<${TextField} label=${label} type="number" inputmode="numeric"
          value=${texts[k]} onValue=${(v) => setTexts((t) => ({ ...t, [k]: v }))} error=${errorOf(k)} help=${help} />`)}
        <${SelectField} label="Sound" value=${draft.sound} onValue=${(v) => setDraft((d) => ({ ...d, sound: v }))}
          options=${sounds} error=${errorOf("sound")} />
        ${switches.map(([k, label]) => html`<${CheckField} label=${label} checked=${draft[k]} error=${errorOf(k)}
          onValue=${(on) => setDraft((d) => ({ ...d, [k]: on }))} />`)}
      </div>
      <div class="actions"><button type="submit" disabled=${act.busy}>Save the moments settings</button></div>
    </form>` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  <//>`;
}
