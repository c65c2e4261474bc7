// OBS: the OBS Studio this computer runs, driven over its WebSocket server: where
// Corvalith reaches it, which scene is on air and a switch to another, each
// scene's sources shown or hidden, its sound inputs muted or unmuted, its stream
// started or stopped, its health, its be-right-back scene and what becomes of a
// saved replay. Each change is one request to OBS; when OBS can't be reached the
// page says why and how to mend it. A design's theme goes into OBS from here and
// comes out again.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { Card, ErrorMessage, OkMessage, Page, Pill, useAction, useReady } from "../../lib/components.js";
import { ObsHealthCard } from "./health.js";
import { ObsLinkCard } from "./link.js";
import { ObsSwitcherCard } from "./switcher.js";
import { SceneAutomationsCard } from "./automations_card.js";
import { ObsThemeCard } from "./theme.js";
import { VerticalClipsCard } from "./vertical_clips.js";
import { VoiceCard } from "./voice_card.js";

function SceneCard({ scene, current, act, reload }) {
  const change = (work, said) => act.run(async () => {
    await work();
    await reload();
    return said;
  });
  const onAir = scene.name === current;
  return html`<li class="stack" data-obs-scene=${scene.name}>
    <p class="row"><strong>${scene.name}</strong>
      ${onAir ? html`<${Pill} tone="ok">On air<//>` : html`<button type="button" disabled=${act.busy}
        onClick=${() => change(() => call("switchObsScene", { body: { scene: scene.name } }), `OBS shows ${scene.name}.`)}>
        Put on air</button>`}</p>
    ${scene.items.length === 0 ? html`<p class="muted">No sources.</p>` : html`<ul class="plain">
      ${scene.items.map((item) => html`<li key=${item.id} class="row" data-obs-item=${item.id}>
        <span>${item.source}</span>
        <${Pill} tone=${item.enabled ? "ok" : "idle"}>${item.enabled ? "Shown" : "Hidden"}<//>
        <button type="button" disabled=${act.busy} onClick=${() => change(
          () => call("setObsSourceVisible", { body: { scene: scene.name, item_id: item.id, visible: !item.enabled } }),
          `${item.source} is ${item.enabled ? "hidden" : "shown"} in ${scene.name}.`)}>
          ${item.enabled ? "Hide" : "Show"}</button>
      </li>`)}</ul>`}
  </li>`;
}

export default function Obs() {
  const load = useAction();
  const act = useAction();
  const [scenes, setScenes] = useState(null);
  const [inputs, setInputs] = useState(null);
  const [stream, setStream] = useState(null);
  const reload = async () => {
    const [s, i, st] = await Promise.all([call("readObsScenes"), call("readObsInputs"), call("readObsStream")]);
    setScenes(s);
    setInputs(i);
    setStream(st);
  };
  useEffect(() => {
    load.run(reload);
  }, []);
  useReady("obs", scenes !== null || load.error !== null);
  const toggleStream = () => act.run(async () => {
    const next = await call("switchObsStream", { body: { on: !stream.streaming } });
    setStream(next);
    return next.streaming ? "OBS is streaming." : "OBS stopped streaming.";
  });
  const mute = (name, muted) => act.run(async () => {
    await call("muteObsInput", { body: { input: name, muted } });
    return `${name} is ${muted ? "muted" : "heard"} in OBS.`;
  });
  return html`<${Page} title="OBS" intro="The OBS Studio on this computer, through its WebSocket server: where to reach it, the scene on air, each scene's sources, the sound inputs, the stream and its health.">
    <${ObsLinkCard} onChanged=${() => load.run(reload)} />
    <${Card} title="OBS Studio" id="obs-state">
      <${ErrorMessage} error=${load.error} />
      ${stream ? html`<p class="row">Streaming <${Pill} tone=${stream.streaming ? "ok" : "idle"}>${stream.streaming ? "Live" : "Off"}<//>
        <button type="button" disabled=${act.busy} onClick=${toggleStream}>
          ${stream.streaming ? "Stop streaming" : "Start streaming"}</button></p>` : null}
      <div class="actions"><button type="button" disabled=${load.busy} onClick=${() => load.run(reload)}>Read OBS again</button></div>
      <${OkMessage}>${typeof act.done === "string" ? act.done : null}<//>
      <${ErrorMessage} error=${act.error} />
    <//>
    ${scenes ? html`<${Card} title="Scenes" id="obs-scenes">
      <ul class="plain stack">${scenes.scenes.map((s) => html`<${SceneCard} key=${s.name} scene=${s} current=${scenes.current}
        act=${act} reload=${reload} />`)}</ul>
    <//>` : null}
    ${inputs ? html`<${Card} title="Sound inputs" id="obs-inputs">
      ${inputs.length === 0 ? html`<p class="muted">OBS has no inputs.</p>` : html`<ul class="plain">
        ${inputs.map((i) => html`<li key=${i.name} class="row" data-obs-input=${i.name}><span>${i.name}</span>
          <button type="button" disabled=${act.busy} onClick=${() => mute(i.name, true)}>Mute</button>
          <button type="button" disabled=${act.busy} onClick=${() => mute(i.name, false)}>Unmute</button></li>`)}</ul>`}
    <//>` : null}
    <${ObsHealthCard} />
    <${ObsSwitcherCard} scenes=${scenes?.scenes.map((s) => s.name)} />
    <${SceneAutomationsCard} scenes=${scenes?.scenes.map((s) => s.name)} />
    <${VerticalClipsCard} />
    <${VoiceCard} />
    <${ObsThemeCard} scenes=${scenes?.scenes.map((s) => s.name)} onChanged=${() => load.run(reload)} />
  <//>`;
}
