// The music on overlays: which audio source's level moves music layers with
// the beat, and where the playing song's name comes from (the system's media
// player, or the text file a now-playing tool such as Snip or Tuna writes).
// Shows what plays now and what the music player couldn't read; a refusal
// shows beside the setting it names.
import { html } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { placeError } from "../../lib/field_errors.js";
import { useDocumentForm } from "../../lib/document_form.js";
import { Card, ErrorMessage, OkMessage, SelectField, TextField } from "../../lib/components.js";

const sources = [["off", "Nowhere"], ["player", "The media player"], ["file", "A text file"]];
const rules = [[/^beat_input:/, "beat_input"], [/^song:/, "song"], [/^file:/, "file"]];

const draftOf = (view) => ({ beat_input: view.config.beat_input ?? "", song: view.config.song, file: view.config.file ?? "" });

function NowPlaying({ now }) {
  if (!now.playing) return html`<p class="muted" id="music-now">Nothing plays now.</p>`;
  const song = [now.title, now.artist].filter(Boolean).join(" · ");
  return html`<p id="music-now">Playing now${song ? `: ${song}` : ""} (level ${now.level}).</p>`;
}

export function MusicCard() {
  const { saved, draft, setDraft, read, save, store } = useDocumentForm("readMusic", draftOf);
  if (!draft) return html`<${Card} title="Music" id="music"><${ErrorMessage} error=${read.error} /><//>`;
  const set = (key) => (value) => setDraft((d) => ({ ...d, [key]: value }));
  const placed = placeError(save.error, rules, ["beat_input", "song", "file"]);
  const submit = (e) => {
    e.preventDefault();
    // Blank names are sent as they are: the program takes them for none.
    store(() => call("changeMusic", { body: draft }));
  };
  return html`<${Card} title="Music" id="music">
    <form onSubmit=${submit} novalidate aria-label="Music">
      <p class="muted">Music layers of your overlays move with the beat and show the song that plays.</p>
      <${NowPlaying} now=${saved.now} />
      ${saved.beat_problem ? html`<p class="message error" id="music-beat-problem">${saved.beat_problem}</p>` : null}
      ${saved.song_problem ? html`<p class="message error" id="music-song-problem">${saved.song_problem}</p>` : null}
      <div class="fields">
        <${TextField} label="Beat from the audio source" value=${draft.beat_input} onValue=${set("beat_input")}
          error=${placed.fields.beat_input} help="The name of an audio source in OBS or the Studio; empty: no beat." />
        <${SelectField} label="Song name from" value=${draft.song} onValue=${set("song")} options=${sources}
          error=${placed.fields.song} />
        <${TextField} label="Song file" value=${draft.file} onValue=${set("file")} wide error=${placed.fields.file}
          help="The full path of the .txt file your now-playing app (Snip, Tuna) writes." />
      </div>
      <${ErrorMessage} error=${placed.form} />
      <div class="actions">
        <button type="submit" class="primary" disabled=${save.busy}>Save the music settings</button>
        ${save.done ? html`<${OkMessage}>Saved.<//>` : null}
      </div>
    </form>
  <//>`;
}
