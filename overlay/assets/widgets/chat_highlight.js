// The highlighted chat message, shown until it is taken down or expires.
import { h, num } from "../dom.js";
import { personName, platformLabel } from "../format.js";
import { messageNodes, roleBadges } from "./message.js";

export function chatHighlightWidget(el, config) {
  el.classList.add("chat-highlight");
  if (num(config.font_size)) el.style.setProperty("--font-size", `${config.font_size}px`);
  el.hidden = true;
  let timer = null;
  function take() {
    if (timer) clearTimeout(timer);
    timer = null;
    el.hidden = true;
    el.replaceChildren();
  }
  return {
    state(state, keys) {
      if (!keys.includes("chat_highlight")) return;
      take();
      const m = state.chat_highlight;
      if (!m || !m.actor) return;
      el.append(h("div", { class: "highlight-head" },
        config.show_platform !== false ? h("span", { class: "chat-platform", text: platformLabel(m.platform) }) : null,
        config.show_badges !== false ? roleBadges(m.actor) : null,
        h("span", { class: "chat-name", text: personName(m.actor) })),
      h("div", { class: "highlight-text" }, messageNodes(m.content)));
      el.hidden = false;
      if (typeof m.expires_at === "number") timer = setTimeout(take, Math.max(0, m.expires_at - Date.now()));
    },
    moderate(type, d) {
      if (type === "clear_chat" && !el.hidden) take();
    },
    destroy: take,
  };
}
