// The end credits: everyone who supported the stream, section by section,
// rolling upwards at the chosen speed (once, or round and round).
import { colour, h, num } from "../dom.js";
import { money } from "../format.js";
import { fontStack } from "../theme.js";

const SECTIONS = {
  followers: ["New followers", (e) => e.name],
  subs: ["Subscribers", (e) => (e.months > 1 ? `${e.name} · ${e.months} months` : e.name)],
  gifters: ["Gifted subs", (e) => `${e.name} · ${e.gifts}`],
  tippers: ["Tips", (e) => [e.name, ...(e.amounts || []).map(money), e.bits ? `${e.bits} bits` : "", e.kicks ? `${e.kicks} KICKs` : "", e.jewels ? `${e.jewels} jewels` : ""].filter(Boolean).join(" · ")],
  raiders: ["Raiders", (e) => `${e.name} · ${e.viewers}`],
  mods: ["Moderators", (e) => e.name],
};

export function creditsWidget(el, config) {
  el.classList.add("credits");
  const roll = h("div", { class: "credits-roll" });
  el.append(roll);
  const sections = Array.isArray(config.sections) ? config.sections : Object.keys(SECTIONS);
  const speed = Math.max(20, Math.min(300, num(config.speed, 60)));
  if (fontStack(config.font)) el.style.setProperty("--font", fontStack(config.font));
  for (const [key, v] of [["--text", config.text_color], ["--accent", config.accent_color], ["--background", config.background]]) {
    if (colour(v)) el.style.setProperty(key, v);
  }
  let shown = "";
  return {
    state(state, keys) {
      if (!keys.includes("credits")) return;
      const c = state.credits && typeof state.credits === "object" ? state.credits : {};
      const parts = [h("div", { class: "credits-title", text: typeof config.title === "string" ? config.title : "Thanks for watching" })];
      for (const key of sections) {
        const def = SECTIONS[key];
        const entries = Array.isArray(c[key]) ? c[key] : [];
        if (!def || !entries.length) continue;
        parts.push(h("div", { class: "credits-section" }, h("div", { class: "credits-heading", text: def[0] }),
          ...entries.map((e) => h("div", { class: "credits-name", text: def[1](e) }))));
      }
      const text = parts.map((p) => p.textContent).join("\n");
      if (text === shown) return;
      shown = text;
      roll.replaceChildren(...parts);
      roll.style.animation = "none";
      void roll.offsetHeight;
      // The roll runs from below the box to above it at `speed` pixels a second.
      const distance = roll.scrollHeight + el.clientHeight;
      roll.style.setProperty("--roll-from", `${el.clientHeight}px`);
      roll.style.setProperty("--roll-to", `${-roll.scrollHeight}px`);
      roll.style.animation = `credits-roll ${(distance / speed).toFixed(2)}s linear ${config.loop === true ? "infinite" : "1 forwards"}`;
    },
  };
}
