/*
 * Reduces an event to the figures other code compares: its person, its amount, whether speech may
 * read it, its size factor and its duplicate key. Each function tests which kind the event's
 * variant holds and falls through to a neutral answer for the rest. Amounts stay in the event's
 * own currency; only the size factor weighs them against a reference per currency.
 */
#include "core/alerts/choice/event_measures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/text/ascii.hpp"
#include "core/model/currency.hpp"

namespace corvalith::core {

namespace {

// Tips and Super Chats of about this many whole units feel ordinary in
// their currency; anything else is measured against 5.
constexpr std::array<std::pair<std::string_view, double>, 21> kTipReference = {{
    {"INR", 500},    {"JPY", 700},   {"KRW", 7'000}, {"IDR", 80'000}, {"VND", 120'000}, {"PHP", 250},
    {"PKR", 1'400},  {"BDT", 600},   {"THB", 170},   {"TWD", 160},    {"HUF", 1'800},   {"CZK", 110},
    {"TRY", 170},    {"RUB", 450},   {"MXN", 90},    {"BRL", 25},     {"ARS", 5'000},   {"CLP", 4'500},
    {"COP", 20'000}, {"ZAR", 90},    {"NGN", 7'500},
}};

// The code is upper-cased before the lookup, so "jpy" finds 700. A code of another length, or one
// missing from the table, gives 5.
double tip_reference(std::string_view code) {
  if (code.size() != 3) return 5;
  const std::string upper = base::ascii_upper(code);
  for (const auto& [c, v] : kTipReference) {
    if (c == upper) return v;
  }
  return 5;
}

class Fnv {
 public:
  void bytes(std::string_view s) {
    for (unsigned char c : s) byte(c);
  }
  void byte(std::uint8_t b) {
    // Xor before multiply is what makes this FNV-1a; the unsigned product wraps modulo 2^64, as
    // the hash requires.
    h_ ^= b;
    h_ *= 0x100000001b3ull;
  }
  // 0xFF does not occur in valid UTF-8, so it marks where a text field ends: "ab" then "c" hashes
  // differently from "a" then "bc".
  void sep() { byte(0xFF); }
  template <class T>
  void little_endian(T v) {
    // Going through the unsigned type and shifting out the low byte first gives the same bytes on
    // any host, also for negative amounts.
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) byte(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

// The pointer leads into the given variant, so it is valid only while that event lives and keeps
// its kind.
const Actor* event_person(const EventKind& k) noexcept {
  return std::visit(
      [](const auto& v) -> const Actor* {
        using T = std::decay_t<decltype(v)>;
        // The type check is nested because v.actor may only be named once it is known to exist; a
        // member of another type falls through to the tests below.
        if constexpr (requires { v.actor; }) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v.actor)>, Actor>) return &v.actor;
        }
        if constexpr (std::is_same_v<T, kind::Raid>) return &v.from;
        if constexpr (std::is_same_v<T, kind::GiftBatch>) return &v.gifter;
        if constexpr (std::is_same_v<T, kind::UserMessagesCleared> || std::is_same_v<T, kind::Ban> ||
                      std::is_same_v<T, kind::Unban>) {
          return &v.target;
        }
        return nullptr;
      },
      static_cast<const EventKind::variant&>(k));
}

std::optional<double> event_amount(const Event& e, std::optional<std::string_view> currency) {
  const EventKind& k = e.kind;
  if (const auto* m = std::get_if<kind::PaidMessage>(&k)) {
    if (currency && !base::eq_ignore_ascii_case(m->money.currency, *currency)) return std::nullopt;
    return major_amount(m->money);
  }
  if (const auto* t = std::get_if<kind::Tip>(&k)) {
    if (currency && !base::eq_ignore_ascii_case(t->money.currency, *currency)) return std::nullopt;
    return major_amount(t->money);
  }
  // From here on the figures are counts without a currency, so asking for one rules them out.
  if (currency) return std::nullopt;
  if (const auto* r = std::get_if<kind::Raid>(&k)) return r->viewers;
  if (const auto* s = std::get_if<kind::Subscription>(&k)) return s->months;
  if (const auto* g = std::get_if<kind::GiftBatch>(&k)) return g->count;
  if (const auto* p = std::get_if<kind::PlatformGift>(&k)) return static_cast<double>(p->value.amount);
  if (const auto* r = std::get_if<kind::RewardRedemption>(&k)) return static_cast<double>(r->cost);
  return std::nullopt;
}

// Money is compared in major units with no conversion, so a minimum of 5 means 5 of whatever
// currency was paid. Kinds without such an amount pass whenever speech is on.
bool tts_reads_event(const Tts& tts, const Event& e) {
  if (!tts.enabled) return false;
  const EventKind& k = e.kind;
  if (const auto* g = std::get_if<kind::PlatformGift>(&k)) return static_cast<double>(g->value.amount) >= tts.min_amount;
  if (const auto* m = std::get_if<kind::PaidMessage>(&k)) return major_amount(m->money) >= tts.min_amount;
  if (const auto* t = std::get_if<kind::Tip>(&k)) return major_amount(t->money) >= tts.min_amount;
  return true;
}

float alert_intensity(const Event& e) {
  double value = 0;
  double reference = 0;
  const EventKind& k = e.kind;
  if (const auto* m = std::get_if<kind::PaidMessage>(&k)) {
    value = major_amount(m->money);
    reference = tip_reference(m->money.currency);
  } else if (const auto* t = std::get_if<kind::Tip>(&k)) {
    value = major_amount(t->money);
    reference = tip_reference(t->money.currency);
  } else if (const auto* p = std::get_if<kind::PlatformGift>(&k)) {
    value = static_cast<double>(p->value.amount);
    reference = 500;
  } else if (const auto* g = std::get_if<kind::GiftBatch>(&k)) {
    value = g->count;
    reference = 5;
  } else {
    return 1.0f;
  }
  const double ratio = value / reference;
  // Written as a negation so that NaN is caught too. Zero and negative amounts count as ordinary,
  // not as small, and never reach the logarithm.
  if (!(ratio > 0) || !std::isfinite(ratio)) return 1.0f;
  const double d = std::log10(ratio);
  // 50 gifts against 5 give a ratio of 10, so d is 1 and the result 1.5; a tenth of the reference
  // gives 0.6. A hundred times the reference reaches the cap of 2.0.
  const double intensity = d >= 0 ? 1 + 0.5 * d : 1 + 0.4 * d;
  return static_cast<float>(std::clamp(intensity, 0.6, 2.0));
}

EventDedupKey event_dedup_key(const Event& e) {
  // An empty id counts as absent; otherwise all such events of one platform would share a key.
  if (e.source_id && !e.source_id->empty()) return {*e.source_id, e.platform};
  Fnv h;
  h.bytes(event_kind_name(e.kind));
  h.sep();
  if (const Actor* a = event_person(e.kind)) {
    // The separator follows even when the id is missing, so a login cannot be taken for an id.
    if (a->id) h.bytes(*a->id);
    h.sep();
    h.bytes(a->login ? *a->login : a->display_name);
    h.sep();
  }
  const EventKind& k = e.kind;
  if (const auto* c = std::get_if<kind::ChatMessage>(&k)) {
    h.bytes(c->content.text);
    h.sep();
  } else if (const auto* r = std::get_if<kind::Raid>(&k)) {
    h.little_endian(r->viewers);
    h.sep();
  } else if (const auto* g = std::get_if<kind::GiftBatch>(&k)) {
    h.little_endian(g->count);
    h.sep();
  } else if (const auto* p = std::get_if<kind::PlatformGift>(&k)) {
    h.little_endian(p->value.amount);
    h.sep();
  } else if (const auto* m = std::get_if<kind::PaidMessage>(&k)) {
    h.little_endian(m->money.minor);
    h.sep();
  } else if (const auto* t = std::get_if<kind::Tip>(&k)) {
    h.bytes(t->payment_ref);
    h.sep();
    h.little_endian(t->money.minor);
    h.sep();
  }
  // Whole seconds let two deliveries that differ by milliseconds agree, as long as they fall
  // within the same second.
  h.little_endian(static_cast<std::int64_t>(e.occurred_at / 1000));
  h.sep();
  return {h.value(), e.platform};
}

}  // namespace corvalith::core
