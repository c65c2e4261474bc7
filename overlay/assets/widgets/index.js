// One builder per widget kind. Each gives {el} and the handlers it needs:
// state(state, keys), event(event), moderate(type, data), destroy().
import { h, isObject } from "../dom.js";
import { applyTheme } from "../theme.js";
import { alertsWidget } from "./alerts.js";
import { chatWidget } from "./chat.js";
import { eventsWidget } from "./events.js";
import { goalWidget } from "./goal.js";
import { labelWidget } from "./label.js";
import { viewersWidget, counterWidget } from "./counts.js";
import { pollWidget, giveawayWidget } from "./audience.js";
import { creditsWidget } from "./credits.js";
import { emoteWallWidget } from "./emote_wall.js";
import { chatHighlightWidget } from "./chat_highlight.js";
import { layerWidget } from "./layer.js";

const BUILDERS = {
  alerts: alertsWidget,
  chat: chatWidget,
  events: eventsWidget,
  goal: goalWidget,
  label: labelWidget,
  viewers: viewersWidget,
  poll: pollWidget,
  giveaway: giveawayWidget,
  end_credits: creditsWidget,
  emote_wall: emoteWallWidget,
  chat_highlight: chatHighlightWidget,
  counter: counterWidget,
  layer: layerWidget,
};

export function buildWidget(spec, page) {
  const build = BUILDERS[spec.kind];
  if (!build) return null;
  const config = isObject(spec.config) ? spec.config : {};
  const el = h("div");
  if (spec.kind !== "layer") applyTheme(el, config);
  const w = build(el, config, spec, page) || {};
  w.el = el;
  w.id = spec.id;
  w.kind = spec.kind;
  return w;
}
