// An item's crop, its place in the scene's list and the group it is in; a
// group's own items each taken out of it.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";

const sides = [["left", "Left"], ["top", "Top"], ["right", "Right"], ["bottom", "Bottom"]];

export function ItemCrop({ item, scene, transform, onChanged }) {
  const start = () => Object.fromEntries(sides.map(([k]) => [k, String(transform[`crop_${k}`] ?? 0)]));
  const [crop, setCrop] = useState(start);
  const act = useAction();
  useEffect(() => setCrop(start()), [transform]);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const body = { ...Object.fromEntries(sides.map(([k]) => [k, Number(crop[k])])), save: true };
      await call("cropSceneItem", { params: { scene, id: item.id }, body });
      await onChanged();
      return `${item.name} is cropped.`;
    });
  };
  // One message covers the four sides: it goes beside the first.
  const placed = placeError(act.error, [[/^crop:/, "left"]], sides.map(([k]) => k));
  return html`<form onSubmit=${submit} novalidate aria-label=${`Crop ${item.name}`}>
    <div class="fields">${sides.map(([k, label]) => html`<${TextField} label=${label} type="number" inputmode="numeric"
      value=${crop[k]} onValue=${(v) => setCrop((c) => ({ ...c, [k]: v }))} error=${placed.fields[k]}
      help=${k === "left" ? "Pixels of its picture cut away, 0 to 100000." : undefined} />`)}</div>
    <div class="actions"><button type="submit" disabled=${act.busy}>Crop</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  </form>`;
}

// 0 is the top of the list, the item drawn over all the others.
export function ItemOrder({ item, scene, place, onChanged }) {
  const [to, setTo] = useState(String(place));
  const act = useAction();
  useEffect(() => setTo(String(place)), [place]);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("orderSceneItem", { params: { scene, id: item.id }, body: { to: Number(to) } });
      await onChanged();
      return `${item.name} is at place ${to}.`;
    });
  };
  const placed = placeError(act.error, [[/^to:/, "to"]], ["to"]);
  return html`<form onSubmit=${submit} novalidate aria-label=${`Place of ${item.name} in the list`}>
    <div class="fields"><${TextField} label="Place from the top" type="number" inputmode="numeric" value=${to}
      onValue=${setTo} error=${placed.fields.to} help="0 is the top, drawn over the others." /></div>
    <div class="actions"><button type="submit" disabled=${act.busy}>Put it there</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  </form>`;
}

// Into one of the scene's groups; a group's own items are listed with it, each
// taken out to the scene's list again.
export function ItemGroup({ item, scene, groups, onChanged }) {
  const others = groups.filter((g) => g.id !== item.id);
  const [group, setGroup] = useState(others[0] ? String(others[0].id) : "");
  const act = useAction();
  const put = (id, into) => act.run(async () => {
    await call("groupSceneItem", { params: { scene, id }, body: { group: into } });
    await onChanged();
    return into === null ? "It is out of the group." : `${item.name} is in the group.`;
  });
  return html`<div class="stack">
    ${item.group ? (item.children?.length ? html`<ul class="plain" aria-label=${`Items in ${item.name}`}>
      ${item.children.map((c) => html`<li class="row">${c.name}
        <button type="button" class="small" disabled=${act.busy} onClick=${() => put(c.id, null)}
          aria-label=${`Take out of ${item.name}: ${c.name}`}>Take out</button></li>`)}
    </ul>` : html`<p class="muted">Nothing is in this group.</p>`)
      : others.length === 0 ? html`<p class="muted">The scene has no group to put it in.</p>`
      : html`<form onSubmit=${(e) => { e.preventDefault(); put(item.id, Number(group)); }} novalidate
          aria-label=${`Group of ${item.name}`}>
        <div class="fields"><${SelectField} label="Group" value=${group} onValue=${setGroup}
          options=${others.map((g) => [String(g.id), g.name])} /></div>
        <div class="actions"><button type="submit" disabled=${act.busy}>Put it in the group</button></div>
      </form>`}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${act.error} />
  </div>`;
}
