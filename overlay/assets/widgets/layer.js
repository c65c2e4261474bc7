// A design layer: a picture, a video, a text (or countdown), a shape, a
// frame (also around the webcam), the product mark, a motion background,
// the music now playing, or sounds. Each layer may come in with an
// animation, loop one and carry its own style sheet.
import { colour, h, num, isObject } from "../dom.js";
import { fontStack } from "../theme.js";
import { animateText } from "../alerts/text_motion.js";
import { playCue, startAmbience } from "../alerts/sounds.js";

const FITS = ["cover", "contain", "fill"];

function pick(v, list, fallback) {
  return list.includes(v) ? v : fallback;
}

function imageLayer(el, c, page) {
  const url = page.mediaUrl(c.media);
  if (!url) return;
  el.append(h("img", { class: "layer-media", src: url, alt: "", draggable: "false",
    style: { objectFit: pick(c.fit, FITS, "cover"), borderRadius: `${num(c.radius, 0)}px` } }));
}

function videoLayer(el, c, page) {
  const url = page.mediaUrl(c.media);
  if (!url) return;
  const v = h("video", { class: "layer-media", src: url, autoplay: true, playsinline: true, poster: page.mediaUrl(c.poster) || undefined,
    style: { objectFit: pick(c.fit, ["contain", "cover", "fill"], "contain"), borderRadius: `${num(c.radius, 0)}px` } });
  v.loop = c.loop !== false;
  v.muted = c.muted !== false;
  v.volume = Math.max(0, Math.min(1, num(c.volume, 1)));
  v.playbackRate = Math.max(0.25, Math.min(4, num(c.playback_rate, 1)));
  if (num(c.hue)) v.style.filter = `hue-rotate(${c.hue}deg)`;
  el.append(v);
}

function clock(seconds, look) {
  const s = Math.max(0, Math.round(seconds));
  const hh = Math.floor(s / 3600), mm = Math.floor((s % 3600) / 60), ss = s % 60;
  if (look === "words") {
    const parts = [];
    if (hh) parts.push(`${hh} hour${hh === 1 ? "" : "s"}`);
    if (mm) parts.push(`${mm} minute${mm === 1 ? "" : "s"}`);
    parts.push(`${ss} second${ss === 1 ? "" : "s"}`);
    return parts.join(" ");
  }
  const two = (n) => String(n).padStart(2, "0");
  return hh ? `${hh}:${two(mm)}:${two(ss)}` : `${two(mm)}:${two(ss)}`;
}

function textLayer(el, c, page, spec) {
  const t = h("div", { class: "layer-text" });
  Object.assign(t.style, {
    fontFamily: fontStack(c.font) || "",
    fontSize: num(c.size) ? `${c.size}px` : "",
    fontWeight: num(c.weight) ? String(c.weight) : "",
    color: colour(c.color) || "",
    textAlign: pick(c.align, ["left", "center", "right"], "left"),
    textTransform: c.uppercase === true ? "uppercase" : "",
    fontStyle: c.italic === true ? "italic" : "",
    letterSpacing: num(c.letter_spacing) ? `${c.letter_spacing}em` : "",
  });
  if (num(c.outline)) t.style.webkitTextStroke = `${c.outline}px ${colour(c.outline_color) || "#000"}`;
  t.classList.add("shadow-" + pick(c.shadow, ["none", "soft", "hard", "glow"], "none"));
  el.append(t);
  const text = typeof c.text === "string" ? c.text : "";
  if (!num(c.countdown)) {
    animateText(t, [{ text, hl: false }], { anim: c.text_anim, loop: c.text_loop, stagger: 34 });
    return null;
  }
  // A countdown ticks once a second while its layer is on the page.
  const total = c.countdown;
  const look = pick(c.countdown_look, ["digital", "thin", "ring", "bar", "flip", "roll", "words"], "digital");
  el.classList.add("countdown", "countdown-" + look);
  const bar = look === "bar" || look === "ring" ? h("div", { class: "countdown-bar" }) : null;
  if (bar) el.append(bar);
  let start = Date.now();
  let timer = null;
  const tick = () => {
    let gone = (Date.now() - start) / 1000;
    if (gone >= total && c.countdown_restart === true) {
      start = Date.now();
      gone = 0;
    }
    const left = Math.max(0, total - gone);
    const shown = c.countdown_up === true ? Math.min(total, gone) : left;
    const value = clock(shown, look);
    t.textContent = c.countdown_show === false ? text : text ? `${text} ${value}` : value;
    if (bar) bar.style.setProperty("--share", String(left / total));
    page.countdown && page.countdown(spec.id, Math.ceil(left));
    if (left > 0 || c.countdown_restart === true) timer = setTimeout(tick, 1000 - ((Date.now() - start) % 1000));
  };
  tick();
  return () => clearTimeout(timer);
}

function shapeLayer(el, c) {
  const shape = pick(c.shape, ["rect", "ellipse", "line", "slant", "triangle"], "rect");
  const fill = colour(c.fill) || "transparent";
  const fill2 = colour(c.fill2);
  const s = h("div", { class: "layer-shape shape-" + shape });
  s.style.background = fill2 ? `linear-gradient(${num(c.angle, 90)}deg, ${fill}, ${fill2})` : fill;
  if (colour(c.stroke) && num(c.stroke_width)) s.style.border = `${c.stroke_width}px solid ${c.stroke}`;
  if (shape === "rect") s.style.borderRadius = `${num(c.radius, 0)}px`;
  el.append(s);
}

function frameLayer(el, c, page, spec, webcam) {
  const style = pick(c.style, ["line", "double", "corners", "notch", "glow"], "line");
  const f = h("div", { class: `layer-frame frame-${style}` + (webcam ? " webcam" : "") });
  f.style.setProperty("--frame-color", colour(c.color) || "#ffffff");
  f.style.setProperty("--frame-accent", colour(c.accent) || colour(c.color) || "#ff5a36");
  f.style.setProperty("--frame-thickness", `${num(c.thickness, 4)}px`);
  f.style.setProperty("--frame-radius", `${num(c.radius, 0)}px`);
  el.append(f);
  if (typeof c.label === "string" && c.label) el.append(h("div", { class: "frame-label", text: c.label }));
}

function brandLayer(el, c) {
  const variant = pick(c.variant, ["mark", "badge", "watermark"], "mark");
  const b = h("div", { class: "layer-brand brand-" + variant }, h("span", { class: "brand-glyph", text: "◆" }), h("span", { text: "Corvalith" }));
  if (colour(c.color)) b.style.color = c.color;
  el.append(b);
}

const FX = ["hex", "nightdrive", "wasteland", "circuit", "tunnel", "dunes", "forge", "arena", "coderain", "orbit", "sonar", "confetti", "embers", "snow", "sparkles"];

function fxLayer(el, c) {
  const preset = pick(c.preset, FX, "hex");
  const fx = h("div", { class: "layer-fx fx-" + preset });
  fx.style.setProperty("--fx-color", colour(c.color) || "#ff5a36");
  fx.style.setProperty("--fx-color2", colour(c.color2) || "#7a3cff");
  fx.style.setProperty("--fx-background", colour(c.background) || "#0b0b12");
  fx.style.setProperty("--fx-speed", String(1 / Math.max(0.25, Math.min(3, num(c.speed, 1)))));
  fx.style.setProperty("--fx-density", String(Math.max(0.5, Math.min(2, num(c.density, 1)))));
  el.append(fx);
  if (c.reactive === true) el.classList.add("reactive");
}

function musicLayer(el, c) {
  const look = pick(c.look, ["wave", "pulse"], "wave");
  el.classList.add("music", "music-" + look);
  const bars = h("div", { class: "music-bars" }, ...[0, 1, 2, 3, 4].map(() => h("span")));
  const title = h("div", { class: "music-title" });
  Object.assign(title.style, { fontFamily: fontStack(c.font) || "", fontSize: num(c.title_size) ? `${c.title_size}px` : "", color: colour(c.text_color) || "" });
  el.style.setProperty("--music-color", colour(c.color) || "");
  el.style.setProperty("--music-color2", colour(c.color2) || "");
  if (colour(c.background)) el.style.background = c.background;
  el.append(bars);
  if (c.show_title !== false) el.append(title);
  return {
    state(state, keys) {
      if (!keys.includes("music")) return;
      const m = isObject(state.music) ? state.music : {};
      el.classList.toggle("playing", m.playing === true);
      el.hidden = c.only_playing === true && m.playing !== true;
      title.textContent = [m.title, m.artist].filter((s) => typeof s === "string" && s).join(" · ");
      el.style.setProperty("--level", String(Math.max(0, Math.min(1, num(m.level, 0)))));
    },
  };
}

function soundLayer(el, c, page, spec) {
  el.classList.add("layer-sound");
  const volume = Math.max(0, Math.min(1, num(c.volume, 0.6)));
  const media = (ref) => {
    const url = page.mediaUrl(ref);
    if (!url) return null;
    const a = new Audio(url);
    a.volume = volume;
    return a;
  };
  if (c.on_show_media) media(c.on_show_media)?.play().catch(() => {});
  else if (c.on_show) playCue(c.on_show, volume);
  let ambience = null;
  let loop = null;
  if (c.loop_media) {
    loop = media(c.loop_media);
    if (loop) {
      loop.loop = true;
      loop.play().catch(() => {});
    }
  } else if (c.loop) {
    ambience = startAmbience(c.loop, volume);
  }
  const duck = (on) => {
    const v = on && c.duck === true ? volume * 0.3 : volume;
    if (loop) loop.volume = v;
    if (ambience) ambience.volume(v);
  };
  return {
    countdown(left) {
      if (left === 0 && c.at_zero) playCue(c.at_zero, volume);
      else if (c.last_ticks === true && left > 0 && left <= 5) playCue("tick", volume);
    },
    alertPlaying: duck,
    destroy() {
      if (loop) loop.pause();
      if (ambience) ambience.stop();
    },
  };
}

const ANIM_INS = ["fade", "rise", "drop", "slide_left", "slide_right", "zoom", "pop", "bounce", "flip", "wipe", "magnet"];
const ANIM_LOOPS = ["float", "pulse", "shimmer", "drift"];

export function layerWidget(el, c, spec, page) {
  const type = typeof c.type === "string" ? c.type : "";
  el.classList.add("layer", "layer-" + type);
  let stop = null;
  let handlers = {};
  switch (type) {
    case "image": imageLayer(el, c, page); break;
    case "video": videoLayer(el, c, page); break;
    case "text": stop = textLayer(el, c, page, spec); break;
    case "shape": shapeLayer(el, c); break;
    case "frame": frameLayer(el, c, page, spec, false); break;
    case "webcam": frameLayer(el, c, page, spec, true); break;
    case "brand": brandLayer(el, c); break;
    case "fx": fxLayer(el, c); break;
    case "music": handlers = musicLayer(el, c); break;
    case "sound": handlers = soundLayer(el, c, page, spec); break;
    default: return {};
  }
  const anim = isObject(c.anim) ? c.anim : {};
  if (ANIM_INS.includes(anim.in)) {
    el.style.setProperty("--in-delay", `${Math.max(0, num(anim.delay_ms, 0))}ms`);
    el.classList.add("in-" + anim.in);
  }
  if (ANIM_LOOPS.includes(anim.loop)) el.classList.add("loop-" + anim.loop);
  if (typeof c.css === "string" && c.css.trim()) {
    // The layer's own style sheet applies to this layer only.
    const scope = `[data-widget="${CSS.escape(spec.id)}"]`;
    el.append(h("style", { text: c.css.includes("{") ? c.css.replace(/(^|})\s*([^@{}][^{}]*)\{/g, (m, end, sel) => `${end} ${sel.split(",").map((s) => `${scope} ${s.trim()}`).join(", ")} {`) : `${scope} { ${c.css} }` }));
  }
  return {
    ...handlers,
    destroy() {
      if (stop) stop();
      if (handlers.destroy) handlers.destroy();
    },
  };
}
