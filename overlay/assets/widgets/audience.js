// The poll with its answers' shares, and the giveaway with its keyword,
// entries and winner.
import { h } from "../dom.js";
import { personName } from "../format.js";

export function pollWidget(el) {
  el.classList.add("poll");
  el.hidden = true;
  return {
    state(state, keys) {
      if (!keys.includes("poll")) return;
      const p = state.poll;
      el.hidden = !p;
      if (!p) return;
      const total = Number(p.total) || 0;
      const leaders = Array.isArray(p.leaders) ? p.leaders : [];
      el.replaceChildren(
        h("div", { class: "poll-question", text: p.question || "" }),
        ...(Array.isArray(p.options) ? p.options : []).map((o, i) => {
          const share = total > 0 ? (Number(o.votes) || 0) / total : 0;
          return h("div", { class: "poll-option" + (p.closed && leaders.includes(i) ? " leader" : "") },
            h("div", { class: "poll-bar", style: { width: `${(share * 100).toFixed(1)}%` } }),
            h("span", { class: "poll-text", text: o.text || "" }),
            h("span", { class: "poll-share", text: `${Math.round(share * 100)}%` }));
        }),
        h("div", { class: "poll-total", text: `${total} vote${total === 1 ? "" : "s"}${p.closed ? " · closed" : ""}` }));
    },
  };
}

export function giveawayWidget(el) {
  el.classList.add("giveaway");
  el.hidden = true;
  return {
    state(state, keys) {
      if (!keys.includes("giveaway")) return;
      const g = state.giveaway;
      el.hidden = !g;
      if (!g) return;
      el.replaceChildren(
        h("div", { class: "giveaway-prize", text: g.prize || "" }),
        g.winner
          ? h("div", { class: "giveaway-winner" }, "Winner: ", h("b", { text: g.winner.display_name || personName(g.winner) }))
          : h("div", { class: "giveaway-keyword" }, g.open ? "Type " : "Entries closed", g.open ? h("b", { text: g.keyword || "" }) : null, g.open ? " to enter" : null),
        h("div", { class: "giveaway-entries", text: `${Number(g.entries) || 0} entries` }));
    },
  };
}
