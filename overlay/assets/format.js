// The texts the widgets show for people, amounts and audience events.

const PLATFORM_LABELS = { twitch: "Twitch", youtube: "YouTube", kick: "Kick", facebook: "Facebook", tips: "Tips", corvalith: "Corvalith" };

export function platformLabel(p) {
  return PLATFORM_LABELS[p] || String(p || "");
}

export function personName(actor) {
  if (!actor) return "";
  if (actor.anonymous) return "Anonymous";
  return actor.display_name || actor.login || "";
}

export function money(m) {
  if (!m || typeof m.minor !== "number") return "";
  const currency = typeof m.currency === "string" ? m.currency.toUpperCase() : "";
  let digits = 2;
  try {
    digits = new Intl.NumberFormat("en", { style: "currency", currency }).resolvedOptions().maximumFractionDigits;
    return new Intl.NumberFormat(undefined, { style: "currency", currency }).format(m.minor / 10 ** digits);
  } catch (_) {
    return (m.minor / 10 ** digits).toFixed(digits) + " " + currency;
  }
}

export function count(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

function platformValue(v) {
  if (!v) return "";
  const unit = String(v.unit || "");
  const names = { bits: ["bit", "bits"], kicks: ["KICK", "KICKs"], jewels: ["jewel", "jewels"] };
  const [one, many] = names[unit] || [unit, unit];
  return count(v.amount || 0, one, many);
}

// The person and the line an event list shows for one audience event.
export function eventLine(event) {
  const k = (event && event.kind) || {};
  switch (k.type) {
    case "follow": return { who: personName(k.actor), what: "followed" };
    case "subscription": return { who: personName(k.actor), what: k.months > 1 ? `subscribed for ${count(k.months, "month", "months")}` : "subscribed" };
    case "gift_batch": return { who: personName(k.gifter), what: `gifted ${count(k.count || 0, "sub", "subs")}` };
    case "platform_gift": return { who: personName(k.actor), what: `sent ${platformValue(k.value)}` };
    case "paid_message": return { who: personName(k.actor), what: `sent ${money(k.money)}` };
    case "tip": return { who: personName(k.actor), what: `tipped ${money(k.money)}` };
    case "raid": return { who: personName(k.from), what: `raided with ${count(k.viewers || 0, "viewer", "viewers")}` };
    case "reward_redemption": return { who: personName(k.actor), what: `redeemed ${k.reward || ""}` };
    default: return null;
  }
}

export function compactNumber(n) {
  if (typeof n !== "number" || !Number.isFinite(n)) return "0";
  return new Intl.NumberFormat(undefined, { maximumFractionDigits: 2 }).format(n);
}
