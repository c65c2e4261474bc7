// The voice features of the scene settings, heard in the built-in Studio's live
// captions. No speech recognition ships, so the settings are kept but nothing
// hears them yet; the card says so. Only these members are sent.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, CheckField, ErrorMessage, OkMessage, useAction } from "../../lib/components.js";

export function VoiceCard() {
  const read = useAction();
  const save = useAction();
  const [form, setForm] = useState(null);
  const take = (c) => setForm({ voice_commands: c.voice_commands, clip_by_voice: c.clip_by_voice,
    keep_transcript: c.keep_transcript });
  useEffect(() => {
    read.run(async () => take(await call("readObsSwitcher")));
  }, []);
  if (!form) return html`<${Card} title="Voice" id="voice"><${ErrorMessage} error=${read.error} /><//>`;
  const set = (k) => (v) => setForm({ ...form, [k]: v });
  const submit = (e) => {
    e.preventDefault();
    save.run(async () => {
      take(await call("changeObsSwitcher", { body: form }));
      return "Voice settings are saved.";
    });
  };
  return html`<${Card} title="Voice" id="voice">
    <p class="muted" id="voice-unavailable">Speech recognition isn't available on this system, so these settings
      are kept but nothing is heard yet.</p>
    <form class="form" onSubmit=${submit} aria-label="Voice">
      <${CheckField} label="Spoken Studio commands" checked=${form.voice_commands}
        onValue=${set("voice_commands")}
        help="“Be right back”, “I'm back”, “start recording”, “stop recording” and “switch to” a scene, in the built-in Studio." />
      <${CheckField} label="Save a clip when “clip that” is said" checked=${form.clip_by_voice}
        onValue=${set("clip_by_voice")} />
      <${CheckField} label="Keep the day's transcript of the live captions" checked=${form.keep_transcript}
        onValue=${set("keep_transcript")} />
      <div class="actions"><button type="submit" disabled=${save.busy}>Save</button></div>
    </form>
    <${ErrorMessage} error=${save.error ?? read.error} />
    <${OkMessage}>${typeof save.done === "string" ? save.done : null}<//>
  <//>`;
}
