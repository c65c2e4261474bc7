// The words the pages use for the API's values.
export const platformNames = {
  twitch: "Twitch", youtube: "YouTube", kick: "Kick", facebook: "Facebook", tips: "Tips", corvalith: "Corvalith",
  obs: "OBS", relay: "Corvalith cloud",
};

export const alertKinds = [
  ["follow", "Follow"], ["subscription", "Subscription"], ["gift_batch", "Gifted subs"],
  ["platform_gift", "Bits, jewels or KICKs"], ["paid_message", "Super Chat"], ["tip", "Tip"], ["raid", "Raid"],
  ["reward_redemption", "Channel points"],
];

export const eventKinds = [
  ...alertKinds, ["chat_message", "Chat message"], ["message_deleted", "Message deleted"],
  ["user_messages_cleared", "Messages cleared"], ["viewer_count", "Viewer count"], ["reversal", "Tip reversed"],
  ["ban", "Ban"], ["unban", "Unban"], ["mode_changed", "Chat mode"], ["stream_online", "Stream started"],
  ["stream_offline", "Stream ended"], ["ad_break", "Ad break"], ["native_poll", "Poll"], ["connector", "Connection"],
];

export function kindName(kind) {
  return eventKinds.find(([k]) => k === kind)?.[1] ?? kind;
}

export function platformName(p) {
  return platformNames[p] ?? p;
}

const minorDigits = { JPY: 0, KRW: 0, VND: 0, CLP: 0, ISK: 0, UGX: 0, XAF: 0, XOF: 0, PYG: 0, RWF: 0, KMF: 0, GNF: 0,
  VUV: 0, XPF: 0, DJF: 0, BIF: 0, BHD: 3, KWD: 3, OMR: 3, JOD: 3, TND: 3, IQD: 3, LYD: 3 };

// Making a number format costs far more than using one: one per currency.
const currencyFormats = new Map();

function currencyFormat(currency) {
  let format = currencyFormats.get(currency);
  if (format === undefined) {
    try {
      format = new Intl.NumberFormat(undefined, { style: "currency", currency });
    } catch {
      format = null;
    }
    currencyFormats.set(currency, format);
  }
  return format;
}

export function money(m) {
  if (!m || typeof m.minor !== "number") return "";
  const digits = minorDigits[m.currency] ?? 2;
  const format = typeof m.currency === "string" ? currencyFormat(m.currency) : null;
  return format ? format.format(m.minor / 10 ** digits) : `${(m.minor / 10 ** digits).toFixed(digits)} ${m.currency}`;
}

function who(a) {
  return a?.display_name || a?.login || "Someone";
}

// One line about an event, from its kind's data.
export function eventSummary(event) {
  const k = event.kind ?? {};
  switch (k.type) {
    case "chat_message": return `${who(k.actor)}: ${k.content?.text ?? ""}`;
    case "follow": return `${who(k.actor)} followed`;
    case "subscription": return `${who(k.actor)} subscribed${k.months ? ` (${k.months} months)` : ""}`;
    case "gift_batch": return `${who(k.gifter)} gifted ${k.count} subs`;
    case "platform_gift": return `${who(k.actor)} sent ${k.value?.amount ?? ""} ${k.value?.unit ?? ""}`.trim();
    case "paid_message": return `${who(k.actor)} sent ${money(k.money)}`;
    case "tip": return `${who(k.actor)} tipped ${money(k.money)}`;
    case "raid": return `${who(k.from)} raided with ${k.viewers} viewers`;
    case "reward_redemption": return `${who(k.actor)} redeemed ${k.reward?.title ?? k.reward?.name ?? "a reward"}`;
    case "viewer_count": return `${k.count} viewers`;
    default: return kindName(k.type ?? "unknown");
  }
}

export const connectorStates = {
  off: ["idle", "Not connected"],
  connected: ["ok", "Connected"],
  reconnecting: ["warn", "Reconnecting"],
  disconnected: ["bad", "Disconnected"],
  sign_in_needed: ["warn", "Sign-in needed"],
  scopes_missing: ["warn", "Needs more permissions"],
};
