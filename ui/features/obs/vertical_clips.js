// What happens to a saved replay: a portrait copy for vertical platforms beside
// it, cropped to follow the subject where that can be found, and subtitles made
// from its speech. Only these members are sent; the other scene automations keep theirs.
// Below them, the clips saved, each of which can have captions made.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CheckField, ErrorMessage, OkMessage, useAction } from "../../lib/components.js";
import { SavedClipList } from "./clip_captions.js";

export function VerticalClipsCard() {
  const read = useAction();
  const save = useAction();
  const [form, setForm] = useState(null);
  const take = (c) => setForm({ vertical_clips: c.vertical_clips, vertical_fill: c.vertical_fill,
    clip_captions: c.clip_captions });
  useEffect(() => {
    read.run(async () => take(await call("readObsSwitcher")));
  }, []);
  if (!form) return html`<${Card} title="Saved clips" id="vertical-clips"><${ErrorMessage} error=${read.error} /><//>`;
  const set = (k) => (v) => setForm({ ...form, [k]: v });
  const submit = (e) => {
    e.preventDefault();
    save.run(async () => {
      take(await call("changeObsSwitcher", { body: form }));
      return "Saved clip settings are saved.";
    });
  };
  return html`<${Card} title="Saved clips" id="vertical-clips">
    <form class="form" onSubmit=${submit} aria-label="Saved clips">
      <${CheckField} label="Make a vertical copy of each saved replay" checked=${form.vertical_clips}
        onValue=${set("vertical_clips")} />
      <${CheckField} label="Follow the subject in the vertical copy" checked=${form.vertical_fill}
        onValue=${set("vertical_fill")}
        help="Where nothing can be followed, the whole picture shows over a blurred copy." />
      <${CheckField} label="Make subtitles from what is said" checked=${form.clip_captions}
        onValue=${set("clip_captions")} help="Needs a downloaded speech model." />
      <div class="actions"><button type="submit" disabled=${save.busy}>Save</button></div>
    </form>
    <${ErrorMessage} error=${save.error ?? read.error} />
    <${OkMessage}>${typeof save.done === "string" ? save.done : null}<//>
    <${SavedClipList} />
  <//>`;
}
