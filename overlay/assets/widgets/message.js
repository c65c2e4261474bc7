// A chat message's text as nodes: plain runs, mentions, and emotes written
// as the code the viewer typed (emote pictures live on the platforms'
// servers, and an overlay loads nothing from outside this computer).
import { h } from "../dom.js";

export function messageNodes(content) {
  if (!content) return [];
  const frags = Array.isArray(content.fragments) ? content.fragments : [];
  if (!frags.length) return [content.text || ""];
  return frags.map((f) => {
    switch (f && f.type) {
      case "emote": return h("span", { class: "emote", title: f.name, text: f.name });
      case "mention": return h("span", { class: "mention", text: "@" + f.login });
      case "link": return h("span", { class: "link", text: f.url });
      default: return (f && f.text) || "";
    }
  });
}

const ROLES = [
  [0x001, "broadcaster", "★"],
  [0x002, "moderator", "⚔"],
  [0x004, "vip", "◆"],
  [0x008, "subscriber", "✦"],
  [0x010, "member", "✦"],
];

export function roleBadges(actor) {
  const out = h("span", { class: "badges" });
  for (const [bit, name, glyph] of ROLES) {
    if (actor && actor.roles & bit) out.append(h("span", { class: "badge " + name, title: name, text: glyph }));
  }
  return out.childElementCount ? out : null;
}
