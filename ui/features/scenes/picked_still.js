// A small still of what a new capture source would show, before it is made: the
// display picked, or the camera picked in the kind's own device setting. The
// Studio keeps recent stills, so flipping between choices costs no new capture.
import { html, useEffect, useState } from "../../lib/html.js";
import { call } from "../../lib/api.js";
import { ErrorMessage } from "../../lib/components.js";

// The setting each camera kind picks its device with.
const cameraSetting = {
  v4l2_input: "device_id", dshow_input: "video_device_id", av_capture_input: "device", av_capture_input_v2: "device",
  "macos-avcapture": "device", "macos-avcapture-fast": "device",
};

// What the still shows for this kind now, or nothing to show.
function pickedTarget(kind, display, draft) {
  if (kind === "monitor_capture") return display === "" ? null : { display };
  const key = cameraSetting[kind];
  const value = key ? draft[key] : undefined;
  return value === undefined || value === null || String(value).trim() === "" ? null : { key, value: String(value) };
}

export function PickedStill({ kind, display, draft }) {
  const target = pickedTarget(kind, display, draft);
  const wanted = target ? JSON.stringify([kind, target]) : "";
  const [still, setStill] = useState(null);
  const [error, setError] = useState(null);
  useEffect(() => {
    setStill(null);
    setError(null);
    if (!target) return undefined;
    // An answer for an earlier choice arriving late is dropped.
    let current = true;
    const asking = target.display !== undefined
      ? call("readScreenStill", { params: { id: target.display } })
      : call("readSourceStill", { query: { kind, key: target.key, value: target.value } });
    asking.then((answer) => current && setStill(answer), (e) => current && setError(e));
    return () => { current = false; };
  }, [wanted]);
  if (!target) return null;
  const what = target.display !== undefined ? "display" : "camera";
  return html`<figure class="picked-still" data-still=${what}>
    ${still?.image ? html`<img class="thumb" src=${still.image} alt=${`A still of the ${what} picked`} />` : null}
    ${still && !still.image ? html`<p class="muted">${still.waiting
      ? "The scenes use this camera already; its picture shows once it sends one."
      : `No still of this ${what}.`}</p>` : null}
    ${!still && !error ? html`<p class="muted">Taking a still…</p>` : null}
    <${ErrorMessage} error=${error} />
  </figure>`;
}
