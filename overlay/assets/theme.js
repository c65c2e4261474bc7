// A widget's look: one of the five themes, then its style object's own
// colours, font, corner radius and type size on top.
import { colour, isObject, num, setVars } from "./dom.js";

const THEMES = ["molten", "daylight", "arcade", "minimal", "sticker"];
const BUNDLED = { "inter": "Inter", "bebas neue": "Bebas Neue" };

// A font family as CSS: a bundled family as it is, any other by its name
// (a font of this computer when it has one), then the bundled text face.
export function fontStack(family) {
  if (typeof family !== "string" || !family.trim() || family === "system") return undefined;
  const name = BUNDLED[family.trim().toLowerCase()] || family.trim().replace(/["\\]/g, "");
  return `"${name}", "Inter", system-ui, sans-serif`;
}

export function applyTheme(el, config) {
  const c = isObject(config) ? config : {};
  const theme = THEMES.includes(c.theme) ? c.theme : "molten";
  el.classList.add("theme-" + theme);
  const s = isObject(c.style) ? c.style : {};
  setVars(el, {
    "--text": colour(s.text),
    "--accent": colour(s.accent),
    "--background": colour(s.background),
    "--track": colour(s.track),
    "--muted": colour(s.muted),
    "--radius": num(s.radius) !== undefined ? `${num(s.radius)}px` : undefined,
    "--font": fontStack(s.font),
    "--font-size": num(s.font_size) !== undefined ? `${num(s.font_size)}px` : undefined,
  });
  if (s.uppercase === true) el.classList.add("upper");
  if (typeof s.variant === "string") el.dataset.variant = s.variant;
  return theme;
}
