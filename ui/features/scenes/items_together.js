// Several items of the scene placed in one step: ticked in a list, then their
// left or top edges aligned, their middles put on one line, or spaced out
// evenly across or down between the two outermost; each press is one undo step.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, useAction } from "../../lib/components.js";
import { itemBox } from "./item_box.js";

// Each: the undo step's reason and the new boxes from the ticked ones'.
const lineUps = {
  left: ["align", (boxes) => { const x = Math.min(...boxes.map((b) => b.x)); return boxes.map((b) => ({ ...b, x })); }],
  top: ["align", (boxes) => { const y = Math.min(...boxes.map((b) => b.y)); return boxes.map((b) => ({ ...b, y })); }],
  column: ["align", (boxes) => {
    const middle = (Math.min(...boxes.map((b) => b.x)) + Math.max(...boxes.map((b) => b.x + b.w))) / 2;
    return boxes.map((b) => ({ ...b, x: middle - b.w / 2 }));
  }],
  row: ["align", (boxes) => {
    const middle = (Math.min(...boxes.map((b) => b.y)) + Math.max(...boxes.map((b) => b.y + b.h))) / 2;
    return boxes.map((b) => ({ ...b, y: middle - b.h / 2 }));
  }],
  across: ["distribute", (boxes) => spread(boxes, "x", "w")],
  down: ["distribute", (boxes) => spread(boxes, "y", "h")],
};

// The outermost two stay; the others go between them with equal gaps, in
// the order they stand.
function spread(boxes, at, size) {
  const sorted = [...boxes].sort((a, b) => a[at] - b[at]);
  const first = sorted[0][at];
  const end = Math.max(...sorted.map((b) => b[at] + b[size]));
  const gap = (end - first - sorted.reduce((sum, b) => sum + b[size], 0)) / (sorted.length - 1);
  let next = first;
  return sorted.map((b) => {
    const placed = { ...b, [at]: next };
    next += b[size] + gap;
    return placed;
  });
}

const buttons = [
  ["left", "Align the left edges", 2], ["top", "Align the top edges", 2],
  ["column", "Align the middles in a column", 2], ["row", "Align the middles in a row", 2],
  ["across", "Space out across", 3], ["down", "Space out down", 3],
];

export function ItemsTogether({ scene, items, onChanged }) {
  const movable = items.filter((i) => !i.locked);
  const [ticked, setTicked] = useState([]);
  const act = useAction();
  useEffect(() => setTicked((now) => now.filter((id) => movable.some((i) => i.id === id))), [items]);
  if (movable.length < 2) return null;
  const chosen = movable.filter((i) => ticked.includes(i.id));
  const place = (key) => act.run(async () => {
    const [reason, arrange] = lineUps[key];
    const boxes = arrange(chosen.map((i) => ({ id: i.id, ...itemBox(i) })));
    await call("placeSceneItems", { params: { scene }, body: { items: boxes, reason, save: true } });
    await onChanged();
    return `${chosen.length} items placed.`;
  });
  const tick = (id, on) => setTicked((now) => (on ? [...now, id] : now.filter((x) => x !== id)));
  return html`<${Card} title="Place several items at once" id="scene-items-together">
    <fieldset class="stack"><legend>Items to place</legend><ul class="plain row">${movable.map((i) => html`<li key=${i.id}><span class="check">
      <input type="checkbox" id=${`together-${i.id}`} checked=${ticked.includes(i.id)}
        onChange=${(e) => tick(i.id, e.currentTarget.checked)} />
      <label for=${`together-${i.id}`}>${i.name}</label></span></li>`)}</ul></fieldset>
    <div class="actions">${buttons.map(([key, label, least]) => html`<button type="button" key=${key}
      disabled=${act.busy || chosen.length < least} onClick=${() => place(key)}>${label}</button>`)}</div>
    <p class="muted">Tick two items to align them, three to space them out.</p>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  <//>`;
}
