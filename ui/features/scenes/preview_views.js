// The Studio's own pictures inside the desktop window: boxes the page keeps
// empty, under which the desktop lays its native views (the preview; the program
// while Studio Mode is on; the vertical picture while it is on). The boxes are
// sent whenever the layout changes, once it has been still for a moment, and
// withdrawn when the page goes. Outside the desktop window nothing is placed.
import { html, useEffect, useRef, useState } from "../../lib/html.js";
import { call, viewsInWindow } from "../../lib/api.js";
import { Card, ErrorMessage } from "../../lib/components.js";
import { previewPointer } from "./preview_pointer.js";

const settleMs = 120;
const clamp = (v, low, high) => Math.min(Math.max(Math.round(v), low), high);

// One box in the page's CSS pixels, as the route takes it; none when it isn't laid out.
function boxOf(element) {
  if (!element) return null;
  const r = element.getBoundingClientRect();
  if (r.width < 1 || r.height < 1) return null;
  return {
    x: clamp(r.left, -20000, 20000), y: clamp(r.top, -20000, 20000),
    w: clamp(r.width, 1, 16384), h: clamp(r.height, 1, 16384), vh: clamp(window.innerHeight, 0, 16384),
  };
}

export const previewViewsShown = viewsInWindow;

export function PreviewViews({ state, pick = null, onPicked = () => {}, onMoved = () => {} }) {
  const preview = useRef(null);
  const program = useRef(null);
  const vertical = useRef(null);
  const [error, setError] = useState(null);
  const [moving, setMoving] = useState(false);
  const studioMode = state ? state.preview !== null && state.preview !== undefined : false;
  const verticalOn = Boolean(state?.vertical);
  // What the pointer handler reads when a report comes: the latest of each.
  const now = useRef({});
  now.current = { state, pick, onPicked, onMoved, setError };

  // The desktop hands the pointer over the preview to this function.
  useEffect(() => {
    // The canvas size, read again while the Studio hasn't answered it.
    let canvas = null;
    let asking = false;
    const readCanvas = () => {
      if (asking) return;
      asking = true;
      call("readStudioSettings").then((s) => { canvas = { width: s.width, height: s.height }; }, () => {})
        .finally(() => { asking = false; });
    };
    readCanvas();
    const where = () => {
      const { state, pick } = now.current;
      const r = preview.current?.getBoundingClientRect();
      if (!canvas) readCanvas();
      if (!r || !canvas || !state) return null;
      const scene = state.preview ?? state.current;
      if (typeof scene !== "string") return null;
      const frames = pick?.scene === scene && pick.frames === true;
      const selected = pick?.scene === scene ? pick.id ?? null : null;
      return { box: { x: r.left, y: r.top, w: r.width, h: r.height }, canvas, scene, frames, selected };
    };
    window.__corvalithPreviewInput = previewPointer({
      where,
      picked: (scene, id) => now.current.onPicked(scene, id),
      moved: (scene) => now.current.onMoved(scene),
      failed: (e) => now.current.setError(e),
    });
    return () => { delete window.__corvalithPreviewInput; };
  }, []);

  useEffect(() => {
    let timer = 0;
    let sent = "";
    const send = () => {
      const body = {};
      const rect = boxOf(preview.current);
      if (rect) body.rect = rect;
      const onAir = studioMode ? boxOf(program.current) : null;
      if (onAir) body.program = onAir;
      const tall = verticalOn ? boxOf(vertical.current) : null;
      if (tall) body.vertical = tall;
      const text = JSON.stringify(body);
      if (text === sent) return;
      sent = text;
      call("placePreviewViews", { body }).then(() => setError(null), (e) => {
        sent = "";
        setError(e);
      });
    };
    const soon = () => {
      clearTimeout(timer);
      timer = setTimeout(send, settleMs);
    };
    // The desktop hides the views while the window moves; the boxes go again after.
    const live = (e) => {
      setMoving(e.detail?.active === true);
      if (e.detail?.active !== true) {
        sent = "";
        soon();
      }
    };
    const watch = new ResizeObserver(soon);
    for (const r of [preview, program, vertical]) if (r.current) watch.observe(r.current);
    window.addEventListener("resize", soon);
    window.addEventListener("scroll", soon, true);
    window.addEventListener("qx://preview-live-resize", live);
    window.addEventListener("qx://scale-changed", soon);
    soon();
    return () => {
      clearTimeout(timer);
      watch.disconnect();
      window.removeEventListener("resize", soon);
      window.removeEventListener("scroll", soon, true);
      window.removeEventListener("qx://preview-live-resize", live);
      window.removeEventListener("qx://scale-changed", soon);
    };
  }, [studioMode, verticalOn]);
  // The views go when the page does.
  useEffect(() => () => { call("placePreviewViews", { body: {} }).catch(() => {}); }, []);

  const view = (ref, name, label, tall = false) => html`<figure class="studio-view-frame">
    <div ref=${ref} class=${`studio-view${tall ? " tall" : ""}${moving ? " moving" : ""}`} data-view=${name}
      aria-label=${label}>${error ? html`<${ErrorMessage} error=${error} />` : null}</div>
    <figcaption class="muted">${label}</figcaption>
  </figure>`;
  return html`<${Card} title="Preview" id="scene-preview">
    <div class="studio-views">
      ${view(preview, "preview", studioMode ? "Preview" : "What's on air")}
      ${studioMode ? view(program, "program", "Program") : null}
      ${verticalOn ? view(vertical, "vertical", "Vertical picture", true) : null}
    </div>
  <//>`;
}
