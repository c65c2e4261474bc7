// The emote wall: every emote in chat flies across the widget for a few
// seconds. Emotes show as the code viewers typed, in a chip of the theme
// (their pictures would have to come from the platforms' servers).
import { h, num } from "../dom.js";

export function emoteWallWidget(el, config) {
  el.classList.add("emote-wall", "physics-" + (["bounce", "rain", "fountain"].includes(config.physics) ? config.physics : "bounce"));
  const platforms = Array.isArray(config.platforms) ? config.platforms : [];
  const max = Math.max(5, Math.min(120, num(config.max_emotes, 60)));
  const size = Math.max(24, Math.min(128, num(config.size, 56)));
  const lifetime = Math.max(1, Math.min(20, num(config.lifetime_s, 6)));
  el.style.setProperty("--emote-size", `${size}px`);
  el.style.setProperty("--emote-life", `${lifetime}s`);
  return {
    event(event) {
      const k = event.kind || {};
      if (k.type !== "chat_message" || !k.content) return;
      if (platforms.length && !platforms.includes(event.platform)) return;
      for (const f of Array.isArray(k.content.fragments) ? k.content.fragments : []) {
        if (!f || f.type !== "emote") continue;
        if (el.childElementCount >= max) el.firstElementChild.remove();
        const chip = h("span", { class: "wall-emote", text: f.name });
        chip.style.setProperty("--x", `${Math.round(Math.random() * 90)}%`);
        chip.style.setProperty("--drift", `${Math.round(Math.random() * 40 - 20)}%`);
        chip.addEventListener("animationend", () => chip.remove(), { once: true });
        el.append(chip);
      }
    },
    moderate(type) {
      if (type === "clear_chat") el.replaceChildren();
    },
  };
}
