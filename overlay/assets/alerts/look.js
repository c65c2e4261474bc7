// One alert drawn as its look says: the frame and layout, the picture or
// video, the title and body with their highlighted values, fonts, colours,
// outline and shadow, the entrance and exit, the text animation and loop,
// the motion while on screen and the impact when it lands. An alert without
// a design look is drawn in the alert box's theme.
import { colour, h, isObject, num } from "../dom.js";
import { fontStack } from "../theme.js";
import { animateText } from "./text_motion.js";

const EMBLEMS = { follow: "♥", sub: "★", resub: "★", gift: "✚", member: "★", bits: "◆", kicks: "◆", jewels: "◆", tip: "$", superchat: "$", raid: "➤", redeem: "✦" };
const AUTO_PARTICLES = { follow: "stars", sub: "confetti", resub: "confetti", gift: "confetti", member: "confetti", bits: "sparks", kicks: "sparks", jewels: "sparks", tip: "coins", superchat: "coins", raid: "embers", redeem: "sparks" };
const PARTICLE_COLOURS = {
  rainbow: ["#ff4d4d", "#ffb84d", "#fff34d", "#4dff88", "#4dc3ff", "#b84dff"],
  gold: ["#ffd54a", "#ffb300", "#fff1b8"],
  white: ["#ffffff", "#e8e8f0"],
};
const POSITIONS = ["tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br"];

function textParts(parts, fallback) {
  if (Array.isArray(parts) && parts.length) return parts.map((p) => ({ text: String(p.text || ""), hl: p.hl === true }));
  return fallback ? [{ text: fallback, hl: false }] : [];
}

function media(kind, url, size, page) {
  if (kind === "emblem") return null;
  if (!url) return null;
  const style = size ? { width: `${size}px`, height: `${size}px` } : undefined;
  if (kind === "video") {
    const v = h("video", { src: url, autoplay: true, playsinline: true, style });
    v.muted = false;
    return { el: v, ready: new Promise((r) => { v.onloadeddata = r; v.onerror = r; }) };
  }
  const img = h("img", { src: url, alt: "", style, elementtiming: "alert-media" });
  const ready = img.decode().catch(() => {
    // A rule's picture may be a video file: show it as one instead.
    if (kind !== "unknown") return;
    const v = h("video", { src: url, autoplay: true, playsinline: true, style });
    img.replaceWith(v);
    return new Promise((r) => { v.onloadeddata = r; v.onerror = r; });
  });
  return { el: img, ready };
}

function particles(el, kind, colours, intensity, count) {
  const n = Math.round(count * Math.max(0.6, Math.min(2, intensity)));
  const layer = h("div", { class: `alert-particles particles-${kind}` });
  for (let i = 0; i < n; i++) {
    const p = h("span", { class: "particle" });
    p.style.setProperty("--dx", `${Math.round(Math.random() * 600 - 300)}px`);
    p.style.setProperty("--dy", `${Math.round(Math.random() * -420 + 60)}px`);
    p.style.setProperty("--spin", `${Math.round(Math.random() * 720 - 360)}deg`);
    p.style.setProperty("--delay", `${Math.round(Math.random() * 180)}ms`);
    p.style.background = colours[i % colours.length];
    layer.append(p);
  }
  el.append(layer);
}

// Builds the alert's element; `ready` settles once its picture can show.
export function drawAlert(alert, page, themeClass) {
  const view = isObject(alert.design) ? alert.design : null;
  const look = view && isObject(view.look) ? view.look : null;
  const anim = (look && look.anim) || alert.anim || { in: "fade", out: "fade", text: "none", in_ms: 400, out_ms: 350, text_delay_ms: 150 };
  const motion = (look && look.motion) || {};
  const speed = Math.max(0.6, Math.min(1.6, num(motion.speed, 100) / 100));
  const inMs = Math.round(num(anim.in_ms, 400) / speed);
  const outMs = Math.round(num(anim.out_ms, 350) / speed);
  const intensity = view ? num(view.intensity, 1) : 1;
  const eventKey = view ? view.event_key : "";

  const el = h("div", { class: `alert ${themeClass}`, "data-alert": alert.alert_id, "data-kind": alert.kind });
  const inner = h("div", { class: "alert-inner" });
  el.append(inner);

  const layout = look ? look.layout : "above";
  el.classList.add("layout-" + (["above", "left", "right", "over", "text", "custom"].includes(layout) ? layout : "above"));
  el.classList.add("frame-" + (look ? look.frame : "plate"));
  el.classList.add("pos-" + (POSITIONS.includes(motion.position) ? motion.position : "mc"));
  if (look) {
    if (look.plate) el.classList.add("with-plate");
    el.classList.add("shadow-" + (look.shadow || "none"));
    const c = look.colors || {};
    const f = look.font || {};
    const vars = {
      "--alert-text": colour(c.text), "--alert-hl": colour(c.highlight), "--alert-plate": colour(c.plate),
      "--alert-accent": colour(c.accent), "--alert-outline": colour(c.outline),
      "--alert-font": fontStack(f.family), "--alert-size": num(f.size) ? `${f.size}px` : undefined,
      "--alert-weight": num(f.weight) ? String(f.weight) : undefined,
      "--alert-spacing": num(f.letter_spacing) ? `${f.letter_spacing}em` : undefined,
      "--alert-stroke": num(look.outline) ? `${look.outline}px` : undefined,
      "--media-size": num(look.media_size) ? `${look.media_size}px` : undefined,
    };
    for (const [k, v] of Object.entries(vars)) if (v !== undefined) el.style.setProperty(k, v);
    if (f.uppercase) el.classList.add("upper");
    if (f.italic) el.classList.add("italic");
  }

  // The picture: the look's media slot, else the rule's picture.
  const kind = look ? (look.media && look.media.kind) || "none" : alert.image ? "unknown" : "none";
  const url = page.mediaUrl(alert.image);
  const size = look ? num(look.media_size, 0) : 0;
  let pic = null;
  if (kind === "emblem") {
    pic = { el: h("div", { class: "alert-emblem", text: EMBLEMS[eventKey] || "★" }), ready: Promise.resolve() };
  } else if (kind !== "none") {
    pic = media(kind, url, size, page);
  }
  const mediaBox = h("div", { class: "alert-media" }, pic ? pic.el : null);
  const offsets = (look && look.offsets) || {};
  if (offsets.media_x || offsets.media_y) mediaBox.style.translate = `${num(offsets.media_x, 0)}px ${num(offsets.media_y, 0)}px`;
  const title = h("div", { class: "alert-title", elementtiming: "alert-title" });
  const body = h("div", { class: "alert-body" });
  const text = h("div", { class: "alert-text" }, title, body);
  if (offsets.text_x || offsets.text_y) text.style.translate = `${num(offsets.text_x, 0)}px ${num(offsets.text_y, 0)}px`;
  if (pic && layout !== "text") inner.append(mediaBox);
  inner.append(text);
  const textOptions = { anim: anim.text, loop: anim.text_loop, stagger: num(motion.stagger, 34), delay: inMs + num(anim.text_delay_ms, 0), speed };
  animateText(title, textParts(view && view.title_parts, alert.title), textOptions);
  animateText(body, textParts(view && view.body_parts, alert.body), { ...textOptions, delay: textOptions.delay + 120 });
  if (!alert.body && !(view && view.body_parts && view.body_parts.length)) body.hidden = true;

  if (view && view.branded) el.append(h("div", { class: `alert-brand brand-${look.brand || "corner"}`, text: "Corvalith" }));
  const css = (look && look.css) || alert.css;
  if (typeof css === "string" && css.trim()) el.append(h("style", { text: css }));

  const entrance = anim.in || "fade";
  const direction = motion.direction && motion.direction !== "auto" ? motion.direction : "";
  el.style.setProperty("--in-ms", `${inMs}ms`);
  el.style.setProperty("--out-ms", `${outMs}ms`);
  el.style.setProperty("--bounce", String(num(motion.bounce, 45) / 100));
  if (direction) el.dataset.direction = direction;

  return {
    el,
    inMs,
    outMs,
    ready: pic ? pic.ready.catch(() => {}) : Promise.resolve(),
    enter() {
      inner.classList.add("in-" + entrance);
      if (!look) return;
      const impact = () => {
        if (!el.isConnected) return;
        const punch = motion.by_amount === false ? 1 : intensity;
        el.style.setProperty("--punch", String(punch));
        for (const [on, cls] of [[motion.shake !== false, "impact-shake"], [motion.flash !== false, "impact-flash"], [motion.vignette !== false, "impact-vignette"], [motion.zoom_punch !== false, "impact-zoom"]]) {
          if (on) el.classList.add(cls);
        }
        const kindOf = motion.particles === "auto" || !motion.particles ? AUTO_PARTICLES[eventKey] || "confetti" : motion.particles;
        if (kindOf !== "none") {
          const colours = motion.colors === "custom" ? [colour(motion.custom_color) || "#ff5aa5"]
            : PARTICLE_COLOURS[motion.colors] || [colour(look.colors && look.colors.accent) || "#ff5a36", colour(look.colors && look.colors.highlight) || "#ffd54a"];
          particles(el, kindOf, colours, intensity, 28);
        }
        if (motion.idle && motion.idle !== "none") inner.classList.add("idle-" + motion.idle);
        if (motion.beat) {
          inner.style.setProperty("--beat", `${(60 / Math.max(70, Math.min(170, num(motion.bpm, 120)))).toFixed(3)}s`);
          inner.classList.add("beat");
        }
      };
      setTimeout(impact, inMs);
      return motion.impact_sounds === true;
    },
    leave() {
      inner.classList.remove("beat", ...[...inner.classList].filter((c) => c.startsWith("idle-")));
      inner.classList.add("out-" + (anim.out || "fade"));
    },
  };
}
