// Goals: follower, sub, tip, bits or custom targets with their progress.
// The saved goals are read when the page opens; the live socket then sends
// every goal whenever one changes.
import { html, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { savedList } from "../../lib/saved_list.js";
import { useFrame } from "../../lib/live.js";
import {
  Card, ConfirmButton, ErrorMessage, Page, Progress, SelectField, TextField, useAction, useReady,
} from "../../lib/components.js";

const savedGoals = savedList("listGoals");

const kinds = [["follows", "Followers"], ["subs", "Subscriptions"], ["tips", "Tips"], ["bits", "Bits"], ["custom", "Anything you count"]];
const units = { follows: "followers", subs: "subscriptions", bits: "bits", custom: "" };

const goalFields = ["title", "kind", "target", "currency", "ends"];
const goalRules = [
  [/currency/, "currency"],
  [/target|whole number|too large|smallest unit/, "target"],
  [/title/, "title"],
];

function amountText(goal, value, unit = true) {
  if (goal.kind === "tips" && goal.currency) {
    try {
      return new Intl.NumberFormat(undefined, { style: "currency", currency: goal.currency }).format(value);
    } catch {
      return `${value} ${goal.currency}`;
    }
  }
  return `${value.toLocaleString()}${unit && units[goal.kind] ? ` ${units[goal.kind]}` : ""}`;
}

function progressText(goal) {
  const share = goal.target > 0 ? Math.round((goal.current / goal.target) * 100) : 0;
  return `${amountText(goal, goal.current, false)} of ${amountText(goal, goal.target)} (${share}%)`;
}

function localInput(ms) {
  if (!ms) return "";
  const d = new Date(ms);
  const pad = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

function GoalForm({ goal, onDone }) {
  const [title, setTitle] = useState(goal?.title ?? "");
  const [kind, setKind] = useState(goal?.kind ?? "follows");
  const [target, setTarget] = useState(goal ? String(goal.target) : "");
  const [currency, setCurrency] = useState(goal?.currency ?? "");
  const [ends, setEnds] = useState(localInput(goal?.ends_at));
  const save = useAction();
  const placed = placeError(save.error, goalRules, goalFields);
  const submit = async (e) => {
    e.preventDefault();
    const body = {
      id: goal?.id ?? "", title, kind, target: target.trim() === "" ? 0 : Number(target), current: goal?.current ?? 0,
      currency: kind === "tips" ? currency : null, starts_at: goal?.starts_at ?? 0,
      ends_at: ends ? new Date(ends).getTime() : null,
    };
    const saved = await save.run(() => (goal
      ? call("replaceGoal", { params: { id: goal.id }, body })
      : call("createGoal", { body })));
    if (saved) {
      savedGoals.put(saved);
      onDone?.(saved);
      if (!goal) {
        setTitle("");
        setTarget("");
      }
    }
  };
  return html`<form onSubmit=${submit} novalidate aria-label=${goal ? `Edit ${goal.title}` : "New goal"}>
    <div class="fields">
      <${TextField} label="Title" value=${title} onValue=${setTitle} error=${placed.fields.title} help="Up to 80 characters." />
      <${SelectField} label="Counts" value=${kind} onValue=${setKind} options=${kinds} />
      <${TextField} label="Target" type="number" inputmode="decimal" value=${target} onValue=${setTarget}
        error=${placed.fields.target} help=${kind === "tips" ? "An amount of money, like 50 or 12.50." : "A whole number above zero."} />
      ${kind === "tips" ? html`<${TextField} label="Currency" value=${currency} onValue=${setCurrency}
        error=${placed.fields.currency} help="Three letters, like INR or USD." maxlength="3" />` : null}
      <${TextField} label="Ends (optional)" type="datetime-local" value=${ends} onValue=${setEnds} error=${placed.fields.ends} />
    </div>
    <${ErrorMessage} error=${placed.form} />
    <div class="actions">
      <button type="submit" class="primary" disabled=${save.busy}>${goal ? "Save the goal" : "Make the goal"}</button>
      ${goal ? html`<button type="button" onClick=${() => onDone(null)}>Cancel</button>` : null}
    </div>
  </form>`;
}

function AdjustForm({ goal }) {
  const [delta, setDelta] = useState("");
  const adjust = useAction();
  const placed = placeError(adjust.error, [[/./, "delta"]], ["delta"]);
  const submit = async (e) => {
    e.preventDefault();
    const changed = await adjust.run(() => call("adjustGoal", { params: { id: goal.id }, body: { delta: Number(delta) } }));
    if (changed) {
      savedGoals.put(changed);
      setDelta("");
    }
  };
  return html`<form class="row" onSubmit=${submit} novalidate aria-label=${`Adjust ${goal.title}`}>
    <${TextField} label="Add to the progress" type="number" inputmode="decimal" value=${delta} onValue=${setDelta}
      error=${placed.fields.delta} help="A negative number takes away." />
    <button type="submit" disabled=${adjust.busy || delta.trim() === ""}>Adjust</button>
    <${ErrorMessage} error=${placed.form} />
  </form>`;
}

function GoalItem({ goal }) {
  const [editing, setEditing] = useState(false);
  const remove = useAction();
  return html`<li>
    <h3>${goal.title}</h3>
    <${Progress} value=${goal.current} max=${goal.target} label=${`Progress of ${goal.title}`} text=${progressText(goal)} />
    ${goal.ends_at ? html`<p class="muted">Ends ${new Date(goal.ends_at).toLocaleString()}</p>` : null}
    ${editing ? html`<${GoalForm} goal=${goal} onDone=${() => setEditing(false)} />` : html`
      <${AdjustForm} goal=${goal} />
      <div class="actions">
        <button type="button" class="small" onClick=${() => setEditing(true)} aria-label=${`Edit ${goal.title}`}>Edit</button>
        <${ConfirmButton} label="Delete" what=${goal.title} question=${`Delete ${goal.title}?`} yes="Delete"
          onConfirm=${() => remove.run(async () => {
            await call("deleteGoal", { params: { id: goal.id } });
            savedGoals.remove(goal.id);
          })} />
      </div>`}
    <${ErrorMessage} error=${remove.error} />
  </li>`;
}

export default function Goals() {
  const { records: goals, loaded, error } = savedGoals.use();
  // A goals frame holds every goal, and follows every change.
  useFrame("goals", savedGoals.replace);
  useReady("goals", loaded || error !== null);
  return html`<${Page} title="Goals" intro="Targets for your stream, shown on your overlays with their progress.">
    <div class="stack">
      <${Card} title="New goal" id="new-goal"><${GoalForm} /><//>
      <${Card} title="Your goals" id="goals">
        <${ErrorMessage} error=${error} />
        ${goals.length ? html`<ul class="plain">${goals.map((g) => html`<${GoalItem} key=${g.id} goal=${g} />`)}</ul>`
          : loaded ? html`<p class="muted">No goals yet.</p>` : null}
      <//>
    </div>
  <//>`;
}
