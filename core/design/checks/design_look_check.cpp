/*
 * Validates the set of looks an alert event can use, together with the condition and settings of
 * each one, and returns the first problem found. validate_event_looks checks the list as a whole
 * and then walks it, calling validate_condition, which recurses into combined conditions, and
 * check_look for each entry. Labels are extended at each step, so a problem names the full path to
 * its field. Colours, media and fonts go through the same value checks that design layers use.
 */
#include "core/design/checks/design_look_check.hpp"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/look/custom_css.hpp"
#include "core/design/checks/design_check.hpp"
#include "core/design/checks/design_layer_check.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace {

using Problem = std::optional<DesignProblem>;
using design_problem::Fixed;

// Both ends are allowed. The unit is put in as given, so callers include its leading space, as in
// " px", or pass an empty text for a bare number.
Problem int_range(std::string_view label, std::int64_t v, std::int64_t min, std::int64_t max, std::string_view unit) {
  if (v >= min && v <= max) return std::nullopt;
  return field_problem(std::string(label), design_problem::WholeRange{min, max, unit});
}

bool valid_look_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    if (!(base::is_ascii_alnum(c) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

// Checks the form only: three ASCII letters in either case. Both "usd" and "XYZ" pass, as there is
// no list of real currencies behind it.
bool is_currency_code(std::string_view c) {
  if (c.size() != 3) return false;
  for (char ch : c) {
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return false;
  }
  return true;
}

// From 0 up to `max`; negative zero passes.
bool non_negative_within(double v, double max) { return std::isfinite(v) && v >= 0 && v <= max; }

Problem check_look(std::string_view L, const AlertLook& look) {
  const auto at = [&](std::string_view member) { return fmt::format("{}.{}", L, member); };
  if (auto p = int_range(at("media_size"), look.media_size, 24, 480, " px")) return p;
  const bool picture = look.media.kind == MediaKind::Image || look.media.kind == MediaKind::Video;
  // Only pictures and videos need a reference. For other kinds it may be missing, but one that is
  // present is still checked below.
  if (picture && !look.media.ref) return field_problem(at("media.ref"), Fixed::PickLookMedia);
  if (look.media.ref) {
    if (auto p = check_media_value(at("media.ref"), *look.media.ref)) return p;
  }
  if (look.media.alt_ref) {
    // A second copy makes sense only beside a video, so its mere presence on another kind is a
    // problem, before its form is looked at.
    if (look.media.kind != MediaKind::Video) return field_problem(at("media.alt_ref"), Fixed::MacCopyVideoOnly);
    if (auto p = check_media_value(at("media.alt_ref"), *look.media.alt_ref)) return p;
  }
  const Offsets& o = look.offsets;
  if (auto p = int_range(at("offsets.text_x"), o.text_x, -400, 400, " px")) return p;
  if (auto p = int_range(at("offsets.text_y"), o.text_y, -400, 400, " px")) return p;
  if (auto p = int_range(at("offsets.media_x"), o.media_x, -400, 400, " px")) return p;
  if (auto p = int_range(at("offsets.media_y"), o.media_y, -400, 400, " px")) return p;
  if (auto p = check_template_field(at("title"), look.title, 300)) return p;
  if (auto p = check_template_field(at("body"), look.body, 500)) return p;
  if (auto p = check_font_value(at("font.family"), look.font.family)) return p;
  if (auto p = int_range(at("font.size"), look.font.size, 10, 160, " px")) return p;
  if (auto p = int_range(at("font.weight"), look.font.weight, 100, 900, "")) return p;
  // The upper limit is 0.5 here, while a text layer allows letter spacing up to 1.
  if (auto p = check_float_range(at("font.letter_spacing"), look.font.letter_spacing, -0.2, 0.5)) return p;
  const Colors& c = look.colors;
  // Pairs each label with a pointer, so the colour texts are not copied. The order of the array
  // decides which bad colour is reported first.
  const std::pair<std::string_view, const std::string*> colours[] = {
      {"text", &c.text}, {"highlight", &c.highlight}, {"plate", &c.plate}, {"accent", &c.accent}, {"outline", &c.outline}};
  for (const auto& [name, value] : colours) {
    if (auto p = check_colour_value(fmt::format("{}.colors.{}", L, name), *value)) return p;
  }
  if (auto p = check_float_range(at("outline"), look.outline, 0, 12)) return p;
  if (auto p = int_range(at("anim.in_ms"), look.anim.in_ms, 0, 3000, " ms")) return p;
  if (auto p = int_range(at("anim.out_ms"), look.anim.out_ms, 0, 3000, " ms")) return p;
  if (auto p = int_range(at("anim.text_delay_ms"), look.anim.text_delay_ms, 0, 10000, " ms")) return p;
  if (auto p = validate_motion(at("motion"), look.motion)) return p;
  if (look.sound.ref) {
    if (auto p = check_media_value(at("sound.ref"), *look.sound.ref)) return p;
  }
  if (look.sound.volume > 100) return field_problem(at("sound.volume"), Fixed::Volume);
  if (look.duration_ms < 1000 || look.duration_ms > 60000) return field_problem(at("duration_ms"), Fixed::AlertDuration);
  std::uint32_t in_out = 0;
  // A sum that wrapped round would look small and pass the next test, so it is pinned to the
  // largest value instead. The limits of 3000 above already keep the sum to 6000, so this matters
  // only if those are raised a great deal.
  if (__builtin_add_overflow(look.anim.in_ms, look.anim.out_ms, &in_out)) in_out = UINT32_MAX;
  // The look has to stay up longer than its entrance and exit together. With 3000 ms each, a
  // duration of 6000 is refused and 6001 passes.
  if (in_out >= look.duration_ms)
    return field_problem(at("duration_ms"), Fixed::ReadingTime);
  if (!non_negative_within(look.tts.min_amount, 1e9)) return field_problem(at("tts.min_amount"), Fixed::FromZeroUp);
  return check_custom_css(at("css"), look.css);
}

}  // namespace

Problem check_float_range(std::string_view label, double value, double min, double max) {
  // The finite test turns away NaN and the infinities, and both limits are themselves allowed.
  if (std::isfinite(value) && value >= min && value <= max) return std::nullopt;
  return field_problem(std::string(label), design_problem::DecimalRange{min, max});
}

Problem check_template_field(std::string_view label, std::string_view text, std::size_t max_chars) {
  // The length is tested before parsing, so an overlong text is never parsed. It counts the
  // template as written, not what it expands to.
  if (base::count_chars(text) > max_chars) return field_problem(std::string(label), design_problem::TooLong{max_chars});
  // The parsed parts are dropped. Only the error is kept, moved into the problem.
  if (auto parts = parse_template(text); !parts) {
    return field_problem(std::string(label), design_problem::BadTemplate{std::move(parts.error())});
  }
  return std::nullopt;
}

Problem validate_condition(std::string_view label, const Condition& c, std::size_t depth) {
  // The top condition has depth 0, so groups may nest until a member sits at depth 4, as in
  // ".of[0].of[0].of[0].of[0]". One level more is refused, which also bounds the recursion.
  if (depth > 4) return field_problem(std::string(label), Fixed::NestedTooDeep);
  // Shared by the two amount conditions. The currency is optional, and its form is tested only
  // when one is given.
  const auto amount = [&](double value, const std::optional<std::string>& currency) -> Problem {
    if (!non_negative_within(value, 1e12)) return field_problem(fmt::format("{}.value", label), Fixed::FromZeroUp);
    if (currency && !is_currency_code(*currency)) {
      return field_problem(fmt::format("{}.currency", label), Fixed::CurrencyCode);
    }
    return std::nullopt;
  };
  const auto combined = [&](const std::vector<Condition>& of) -> Problem {
    // An empty group is refused, so "all of nothing" and "any of nothing" never need a meaning.
    if (of.empty() || of.size() > 10) return field_problem(fmt::format("{}.of", label), Fixed::CombineCount);
    for (std::size_t k = 0; k < of.size(); ++k) {
      // Adds the index to the label and one to the depth, so a problem deep inside still names its
      // exact place.
      if (auto p = validate_condition(fmt::format("{}.of[{}]", label, k), of[k], depth + 1)) return p;
    }
    return std::nullopt;
  };
  if (const auto* a = std::get_if<condition::AmountAtLeast>(&c)) return amount(a->value, a->currency);
  if (const auto* a = std::get_if<condition::AmountBelow>(&c)) return amount(a->value, a->currency);
  if (const auto* t = std::get_if<condition::TierAtLeast>(&c)) return int_range(fmt::format("{}.tier", label), t->tier, 1, 3, "");
  if (const auto* t = std::get_if<condition::TierIs>(&c)) return int_range(fmt::format("{}.tier", label), t->tier, 1, 3, "");
  if (const auto* m = std::get_if<condition::MonthsAtLeast>(&c))
    return int_range(fmt::format("{}.months", label), m->months, 0, 1200, " months");
  if (const auto* m = std::get_if<condition::MessageContains>(&c)) {
    if (base::count_chars(m->text) > 100) return field_problem(fmt::format("{}.text", label), design_problem::TooLong{100});
    return std::nullopt;
  }
  if (const auto* all = std::get_if<condition::All>(&c)) return combined(all->of);
  if (const auto* any = std::get_if<condition::Any>(&c)) return combined(any->of);
  // Conditions not named above pass unchecked. A new kind that carries a value needs its own
  // branch, or that value is accepted as it is.
  return std::nullopt;
}

Problem validate_event_looks(std::string_view label, std::span<const DesignVariation> variations) {
  if (variations.empty() || variations.size() > 10) return field_problem(std::string(label), Fixed::LookCount);
  std::size_t defaults = 0;
  for (const auto& v : variations) defaults += v.condition ? 0 : 1;
  // The look without a condition is the default, and there must be exactly one. Three looks with a
  // single condition between them make two defaults and are refused.
  if (defaults != 1) return field_problem(std::string(label), Fixed::OneDefaultLook);
  // Holds views of the ids inside variations, which stay valid because the span is not changed
  // during the loop.
  std::set<std::string_view> ids;
  for (std::size_t k = 0; k < variations.size(); ++k) {
    const auto& v = variations[k];
    const std::string P = fmt::format("{}.variations[{}]", label, k);
    if (!valid_look_id(v.id)) return field_problem(P + ".id", Fixed::LookId);
    // The second holder of an id is the one reported. Comparison is exact, so "a" and "A" are
    // different ids.
    if (!ids.insert(v.id).second) return field_problem(P + ".id", design_problem::SharedId{v.id});
    // Trimmed only for counting, so a name made of spaces counts as empty. The stored name is left
    // as it is.
    const auto name = base::count_chars(base::trim(v.name));
    if (name == 0 || name > 40) return field_problem(P + ".name", Fixed::LookName);
    if (v.condition) {
      // Starts the nesting count at 0, which the depth limit in validate_condition relies on.
      if (auto p = validate_condition(P + ".condition", *v.condition, 0)) return p;
    }
    if (auto p = check_look(P + ".look", v.look)) return p;
  }
  return std::nullopt;
}

}  // namespace corvalith::core
