// Scene automations: audience events that put a scene on air or show a source
// for some seconds, programs whose scene goes on when they come to the front,
// and clips of big moments. Only these members are sent; the other scene
// automations keep theirs. A refusal names its row ("event_rules.1.seconds: …")
// and shows beside that field.
import { html, useEffect, useState } from "../../lib/html.js";
import { ApiError, call } from "../../lib/api.js";
import {
  Card, CheckField, ErrorMessage, OkMessage, SelectField, TextField, useAction,
} from "../../lib/components.js";

const events = [["follow", "A follow"], ["sub", "A subscription"], ["gift", "Gifted subs"], ["raid", "A raid"],
  ["money", "A tip, bits or Super Chat"]];
const minimumLabel = { gift: "At least this many gifts", raid: "At least this many viewers", money: "At least this amount" };

// The row and field a refusal is about, or none.
function refusalAt(error) {
  if (!(error instanceof ApiError) || error.code !== "invalid") return null;
  const m = /^(event_rules|game_scenes)(?:\.(\d+)(?:\.([a-z_]+))?)?:/.exec(error.message);
  return m ? { list: m[1], row: m[2] === undefined ? null : Number(m[2]), field: m[3] ?? null } : null;
}

const ruleOf = (r) => ({ when: r.when, min: String(r.min ?? 0), what: r.source ? "source" : "scene",
  name: r.source ?? r.scene ?? "", seconds: String(r.seconds) });
const ruleBody = (r) => ({ when: r.when, min: Number(r.min), seconds: Number(r.seconds), [r.what]: r.name });

function RuleRow({ n, rule, scenes, onRule, onRemove, errorAt }) {
  const set = (k) => (v) => onRule({ ...rule, [k]: v });
  const names = [...new Set([...(scenes ?? []), ...(rule.name ? [rule.name] : [])])];
  return html`<fieldset>
    <legend>Rule ${n + 1}</legend>
    <div class="fields">
      <${SelectField} label=${`Rule ${n + 1}: when`} value=${rule.when} onValue=${set("when")} options=${events}
        error=${errorAt(n, "when")} />
      ${minimumLabel[rule.when] ? html`<${TextField} label=${`Rule ${n + 1}: ${minimumLabel[rule.when].toLowerCase()}`}
        type="number" min="0" value=${rule.min} onValue=${set("min")} error=${errorAt(n, "min")} />` : null}
      <${SelectField} label=${`Rule ${n + 1}: what it does`} value=${rule.what} onValue=${set("what")}
        options=${[["scene", "Puts a scene on air"], ["source", "Shows a source in the scene on air"]]} />
      ${rule.what === "scene"
        ? html`<${SelectField} label=${`Rule ${n + 1}: scene`} value=${rule.name} onValue=${set("name")}
            options=${[["", "Pick a scene"], ...names.map((s) => [s, s])]} error=${errorAt(n, null)} />`
        : html`<${TextField} label=${`Rule ${n + 1}: source`} value=${rule.name} onValue=${set("name")}
            error=${errorAt(n, null)} help="The source's name, as the scene on air has it." />`}
      <${TextField} label=${`Rule ${n + 1}: for how many seconds`} type="number" min="1" max="600"
        value=${rule.seconds} onValue=${set("seconds")} error=${errorAt(n, "seconds")} />
    </div>
    <div class="actions"><button type="button" onClick=${onRemove}>Remove rule ${n + 1}</button></div>
  </fieldset>`;
}

function GameRow({ n, pair, scenes, onPair, onRemove, errorAt }) {
  const names = [...new Set([...(scenes ?? []), ...(pair.scene ? [pair.scene] : [])])];
  return html`<fieldset>
    <legend>Program ${n + 1}</legend>
    <div class="fields">
      <${TextField} label=${`Program ${n + 1}: its name`} value=${pair.app} onValue=${(v) => onPair({ ...pair, app: v })}
        error=${errorAt(n, "app")} help="As the computer names the program (its file's name)." />
      <${SelectField} label=${`Program ${n + 1}: scene`} value=${pair.scene}
        onValue=${(v) => onPair({ ...pair, scene: v })} options=${[["", "Pick a scene"], ...names.map((s) => [s, s])]}
        error=${errorAt(n, "scene")} />
    </div>
    <div class="actions"><button type="button" onClick=${onRemove}>Remove program ${n + 1}</button></div>
  </fieldset>`;
}

export function SceneAutomationsCard({ scenes }) {
  const read = useAction();
  const save = useAction();
  const [form, setForm] = useState(null);
  const take = (c) => setForm({ rules: c.event_rules.map(ruleOf), games: c.game_scenes.map((g) => ({ ...g })),
    clips: c.clip_on_big_moments });
  useEffect(() => {
    read.run(async () => take(await call("readObsSwitcher")));
  }, []);
  if (!form) return html`<${Card} title="Scene automations" id="scene-automations"><${ErrorMessage} error=${read.error} /><//>`;
  const at = refusalAt(save.error);
  const errorFor = (list) => (row, field) =>
    at && at.list === list && at.row === row && at.field === field ? save.error.message : null;
  const change = (key, i) => (v) => setForm({ ...form, [key]: form[key].map((x, j) => (j === i ? v : x)) });
  const drop = (key, i) => () => setForm({ ...form, [key]: form[key].filter((_, j) => j !== i) });
  const submit = (e) => {
    e.preventDefault();
    save.run(async () => {
      take(await call("changeObsSwitcher", { body: {
        event_rules: form.rules.map(ruleBody), game_scenes: form.games, clip_on_big_moments: form.clips,
      } }));
      return "Scene automations are saved.";
    });
  };
  return html`<${Card} title="Scene automations" id="scene-automations">
    <form class="form" onSubmit=${submit} aria-label="Scene automations">
      <h3>When something happens in chat</h3>
      ${form.rules.length === 0 ? html`<p>No rules yet.</p>` : null}
      ${form.rules.map((rule, i) => html`<${RuleRow} key=${i} n=${i} rule=${rule} scenes=${scenes}
        onRule=${change("rules", i)} onRemove=${drop("rules", i)} errorAt=${errorFor("event_rules")} />`)}
      <div class="actions"><button type="button" onClick=${() => setForm({ ...form,
        rules: [...form.rules, { when: "follow", min: "0", what: "scene", name: "", seconds: "10" }] })}>Add a rule</button></div>
      <h3>When a program comes to the front</h3>
      ${form.games.length === 0 ? html`<p>No programs yet.</p>` : null}
      ${form.games.map((pair, i) => html`<${GameRow} key=${i} n=${i} pair=${pair} scenes=${scenes}
        onPair=${change("games", i)} onRemove=${drop("games", i)} errorAt=${errorFor("game_scenes")} />`)}
      <div class="actions"><button type="button" onClick=${() => setForm({ ...form,
        games: [...form.games, { app: "", scene: "" }] })}>Add a program</button></div>
      <${CheckField} label="Save a clip of each big moment" checked=${form.clips} onValue=${(v) => setForm({ ...form, clips: v })}
        help="A large tip, gift or Super Chat, or a big raid, while live." />
      <div class="actions"><button type="submit" disabled=${save.busy}>Save</button></div>
    </form>
    <${ErrorMessage} error=${at ? (at.row === null ? save.error : null) : save.error ?? read.error} />
    <${OkMessage}>${typeof save.done === "string" ? save.done : null}<//>
  <//>`;
}
