// The chat box: the recent chat lines, newest at the bottom, as the snapshot
// and the chat frames give them; moderation takes lines off again.
import { h, num } from "../dom.js";
import { personName, platformLabel } from "../format.js";
import { messageNodes, roleBadges } from "./message.js";

const BOT = 0x100;

export function chatWidget(el, config) {
  el.classList.add("chat-box");
  const list = h("div", { class: "chat-lines" });
  el.append(list);
  if (num(config.font_size)) el.style.setProperty("--font-size", `${config.font_size}px`);
  const platforms = Array.isArray(config.platforms) ? config.platforms : [];
  const max = Math.max(1, Math.min(200, num(config.max_messages, 30)));
  const fadeMs = num(config.fade_after_s) ? config.fade_after_s * 1000 : 0;
  let fadeTimer = null;

  function shown(event) {
    const k = event.kind || {};
    if (k.type !== "chat_message") return false;
    if (platforms.length && !platforms.includes(event.platform)) return false;
    const text = (k.content && k.content.text) || "";
    if (config.hide_commands !== false && text.trim().startsWith("!")) return false;
    if (config.hide_bots !== false && k.actor && (k.actor.roles & BOT)) return false;
    return true;
  }

  function line(event) {
    const k = event.kind;
    const actor = k.actor || {};
    const name = h("span", { class: "chat-name", text: personName(actor) });
    if (typeof actor.color === "string" && /^#[0-9a-fA-F]{6}$/.test(actor.color)) name.style.color = actor.color;
    return h("div", {
      class: "chat-line" + (k.is_action ? " action" : ""),
      "data-platform": event.platform,
      "data-message": event.source_id || "",
      "data-user": actor.id || "",
      "data-at": String(Date.now()),
    },
      config.show_platform !== false ? h("span", { class: "chat-platform", title: platformLabel(event.platform), text: platformLabel(event.platform).charAt(0) }) : null,
      config.show_badges !== false ? roleBadges(actor) : null,
      name,
      h("span", { class: "chat-text" }, messageNodes(k.content)));
  }

  // One timer for the oldest line that still has to fade, while one has.
  function scheduleFade() {
    if (!fadeMs || fadeTimer) return;
    const first = list.querySelector(".chat-line:not(.faded)");
    if (!first) return;
    const due = Number(first.dataset.at) + fadeMs - Date.now();
    fadeTimer = setTimeout(() => {
      fadeTimer = null;
      const now = Date.now();
      for (const l of list.querySelectorAll(".chat-line:not(.faded)")) {
        if (Number(l.dataset.at) + fadeMs <= now) l.classList.add("faded");
      }
      scheduleFade();
    }, Math.max(0, due));
  }

  function add(event) {
    if (!shown(event)) return;
    list.append(line(event));
    while (list.childElementCount > max) list.firstElementChild.remove();
    scheduleFade();
  }

  return {
    state(state, keys) {
      if (!keys.includes("chat")) return;
      list.replaceChildren();
      for (const e of Array.isArray(state.chat) ? state.chat : []) add(e);
    },
    event: add,
    moderate(type, d) {
      for (const l of [...list.children]) {
        const samePlatform = !d.platform || l.dataset.platform === d.platform;
        if (type === "clear_chat" && samePlatform) l.remove();
        if (type === "delete_message" && samePlatform && l.dataset.message === String(d.message_id)) l.remove();
        if (type === "delete_user" && samePlatform && d.user_id && l.dataset.user === String(d.user_id)) l.remove();
      }
    },
    destroy() {
      if (fadeTimer) clearTimeout(fadeTimer);
    },
  };
}
