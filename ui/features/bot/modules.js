// The chat bot's built-in modules on the bot page: each switched on or off,
// and the settings of roulette, duels, the game and title commands and
// shout-outs. Only the changed members of each module are sent.
import { html } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { useDocumentForm } from "../../lib/document_form.js";
import { Card, CheckField, ErrorMessage, OkMessage, TextField } from "../../lib/components.js";

const switches = [
  ["eight_ball", "Magic eight ball (!8ball)"], ["roulette", "Roulette (!roulette)"], ["duel", "Duels (!duel)"],
  ["dice", "Dice (!dice)"], ["followage", "Follow age (!followage)"], ["watchtime", "Watch time (!watchtime)"],
  ["uptime", "Uptime (!uptime)"], ["game_title", "Game and title (!game, !title)"], ["shoutout", "Shout-outs (!so)"],
  ["quotes", "Quotes (!quote)"],
];
const numbers = [["roulette", "min_bet"], ["roulette", "max_bet"], ["roulette", "win_percent"], ["duel", "max_bet"], ["duel", "accept_s"]];
const rules = [
  [/^roulette\.win_percent:/, "roulette.win_percent"], [/^roulette(\.min_bet)?:/, "roulette.min_bet"],
  [/^roulette\.max_bet:/, "roulette.max_bet"], [/^duel\.max_bet:/, "duel.max_bet"], [/^duel\.accept_s:/, "duel.accept_s"],
  [/^shoutout\.template:/, "shoutout.template"],
];

const draftOf = (m) => {
  const d = structuredClone(m);
  for (const [mod, member] of numbers) d[mod][member] = String(m[mod][member]);
  return d;
};
const numberOf = (text) => (text.trim() !== "" && Number.isFinite(Number(text)) ? Number(text) : text);

function changes(saved, draft) {
  const out = {};
  for (const mod of Object.keys(saved)) {
    for (const member of Object.keys(saved[mod])) {
      const isNumber = numbers.some(([a, b]) => a === mod && b === member);
      const value = isNumber ? numberOf(draft[mod][member]) : draft[mod][member];
      if (value !== saved[mod][member]) (out[mod] ??= {})[member] = value;
    }
  }
  return out;
}

export default function Modules() {
  const { saved, draft, setDraft, read, save, store } = useDocumentForm("readModules", draftOf);
  if (!draft) return html`<${Card} title="Built-in commands" id="modules"><${ErrorMessage} error=${read.error} /><//>`;
  const set = (mod, member) => (value) => setDraft((d) => ({ ...d, [mod]: { ...d[mod], [member]: value } }));
  const placed = placeError(save.error, rules, []);
  const error = (f) => placed.fields[f];
  const submit = (e) => {
    e.preventDefault();
    store(() => call("changeModules", { body: changes(saved, draft) }));
  };
  const number = (mod, member, label, help) => html`<${TextField} label=${label} type="number" inputmode="numeric"
    value=${draft[mod][member]} onValue=${set(mod, member)} error=${error(`${mod}.${member}`)} help=${help} />`;
  return html`<${Card} title="Built-in commands" id="modules">
    <form onSubmit=${submit} novalidate aria-label="Built-in commands">
      <div class="fields">
        ${switches.map(([mod, label]) => html`<${CheckField} key=${mod} label=${label} checked=${draft[mod].enabled}
          onValue=${set(mod, "enabled")} />`)}
      </div>
      <h3>Roulette and duels</h3>
      <div class="fields">
        ${number("roulette", "min_bet", "Smallest roulette bet", "At least 1.")}
        ${number("roulette", "max_bet", "Biggest roulette bet", "Up to 1,000,000,000.")}
        ${number("roulette", "win_percent", "Roulette win chance (%)", "1 to 99.")}
        ${number("duel", "max_bet", "Biggest duel bet", "1 to 1,000,000,000.")}
        ${number("duel", "accept_s", "Time to accept a duel (seconds)", "10 to 300.")}
      </div>
      <h3>Game, title and shout-outs</h3>
      <div class="fields">
        <${CheckField} label="Moderators may change the game and title" checked=${draft.game_title.mods_can_change}
          onValue=${set("game_title", "mods_can_change")} />
        <${TextField} label="Shout-out message" value=${draft.shoutout.template} onValue=${set("shoutout", "template")} wide
          error=${error("shoutout.template")} help="1 to 300 characters; {target} is who is shouted out." />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${save.busy}>Save the commands</button>
        ${save.done ? html`<${OkMessage}>Saved.<//>` : null}
      </div>
    </form>
  <//>`;
}
