// A filter added, or another source's filters pasted, onto a source or onto an
// item's own filter list; and a source's deinterlacing.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { CheckField, ErrorMessage, OkMessage, SelectField, TextField, useAction } from "../../lib/components.js";

// `item`: { scene, id } when the item has filters of its own, else null (the source's list).
export function FilterAdd({ source, item, onChanged }) {
  const [kinds, setKinds] = useState(null);
  const [kind, setKind] = useState("");
  const [name, setName] = useState("");
  const load = useAction();
  const act = useAction();
  useEffect(() => {
    load.run(async () => {
      const offer = (await call("listSourceKinds")).filters;
      setKinds(offer);
      if (offer.length) {
        setKind(offer[0].id);
        setName(offer[0].name);
      }
    });
  }, []);
  const pick = (id) => {
    setKind(id);
    setName(kinds.find((k) => k.id === id)?.name ?? id);
  };
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      const body = { kind, name: name.trim() };
      if (item) await call("addItemFilter", { params: { scene: item.scene, id: item.id }, body });
      else await call("addSourceFilter", { params: { name: source }, body });
      await onChanged();
      return `${name.trim()} is added.`;
    });
  };
  const placed = placeError(act.error, [[/^kind:/, "kind"], [/^name:/, "name"]], ["kind", "name"]);
  const where = item ? `this item's own filters` : source;
  return html`<form onSubmit=${submit} novalidate aria-label=${`Add a filter to ${item ? `${source}, this item` : source}`}>
    <${ErrorMessage} error=${load.error} />
    ${kinds ? html`<div class="fields">
      <${SelectField} label="Filter kind" value=${kind} onValue=${pick} options=${kinds.map((k) => [k.id, k.name])}
        error=${placed.fields.kind} />
      <${TextField} label="Filter name" value=${name} onValue=${setName} error=${placed.fields.name}
        help="1 to 100 letters on one line." />
    </div>
    <div class="actions"><button type="submit" disabled=${act.busy || !kind}>Add to ${where}</button></div>` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  </form>`;
}

export function FiltersFrom({ source, item, onChanged }) {
  const [sources, setSources] = useState(null);
  const [from, setFrom] = useState("");
  const load = useAction();
  const act = useAction();
  useEffect(() => {
    load.run(async () => {
      const others = (await call("listSources")).map((s) => s.name).filter((n) => n !== source);
      setSources(others);
      setFrom(others[0] ?? "");
    });
  }, [source]);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      if (item) await call("pasteItemFiltersFrom", { params: { scene: item.scene, id: item.id }, body: { from } });
      else await call("pasteSourceFiltersFrom", { params: { name: source }, body: { from } });
      await onChanged();
      return `The filters of ${from} are pasted.`;
    });
  };
  const placed = placeError(act.error, [[/^(from|name):/, "from"]], ["from"]);
  if (sources && sources.length === 0) return null;
  return html`<form onSubmit=${submit} novalidate aria-label=${`Paste filters onto ${source}`}>
    <${ErrorMessage} error=${load.error} />
    ${sources ? html`<div class="fields">
      <${SelectField} label="Filters of" value=${from} onValue=${setFrom} options=${sources.map((n) => [n, n])}
        error=${placed.fields.from} />
    </div>
    <div class="actions"><button type="submit" disabled=${act.busy || !from}>Paste them here</button></div>` : null}
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${placed.form} />
  </form>`;
}

const modes = [
  ["off", "Off"], ["discard", "Discard"], ["retro", "Retro"], ["blend", "Blend"], ["blend_2x", "Blend 2x"],
  ["linear", "Linear"], ["linear_2x", "Linear 2x"], ["yadif", "Yadif"], ["yadif_2x", "Yadif 2x"],
];

export function Deinterlace({ source, mode, topFirst }) {
  const [next, setNext] = useState(mode ?? "off");
  const [top, setTop] = useState(topFirst ?? true);
  const act = useAction();
  useEffect(() => {
    setNext(mode ?? "off");
    setTop(topFirst ?? true);
  }, [mode, topFirst]);
  const submit = (e) => {
    e.preventDefault();
    act.run(async () => {
      await call("setSourceDeinterlace", { params: { name: source }, body: { mode: next, top_field_first: top } });
      return next === "off" ? `${source} isn't deinterlaced.` : `${source} is deinterlaced.`;
    });
  };
  // The engine's refusal of a mode belongs beside the mode too.
  const placed = placeError(act.error, [[/^mode:/, "mode"]], ["mode"]);
  const modeError = placed.fields.mode ?? (act.error?.code === "studio_failed" ? act.error.message : undefined);
  return html`<form onSubmit=${submit} novalidate aria-label=${`Deinterlacing of ${source}`}>
    <div class="fields">
      <${SelectField} label="Deinterlacing" value=${next} onValue=${setNext} options=${modes} error=${modeError} />
      <${CheckField} label="Top field first" checked=${top} onValue=${setTop} />
    </div>
    <div class="actions"><button type="submit" disabled=${act.busy}>Set the deinterlacing</button></div>
    <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
    <${ErrorMessage} error=${modeError ? null : placed.form} />
  </form>`;
}
