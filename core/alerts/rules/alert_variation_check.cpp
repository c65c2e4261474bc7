/*
 * Checks one look of a rule and stops at the first problem. validate_alert_timing runs the whole
 * sequence: number ranges, timing, HTML length, CSS, custom fields, then the texts. The fields
 * must come before the texts, because check_custom_fields returns the set of keys that title, body
 * and HTML may use as tokens. The label passed along is the look's name and ends up in the
 * messages.
 */
#include "core/alerts/rules/alert_variation_check.hpp"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "base/text/decimal.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/look/colour_value.hpp"
#include "core/look/custom_css.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace {

// Names with a meaning of their own on JavaScript objects. The last two would pass the character
// rules below, so they need this list.
constexpr std::string_view kReservedKeys[] = {"__proto__", "prototype", "constructor"};

RuleError field_problem(std::string_view label, std::string message) {
  return rule_error::CustomFieldProblem{std::string(label), std::move(message)};
}

RuleError look_problem(std::string_view label, std::string message) {
  return rule_error::LookProblem{std::string(label), std::move(message)};
}

// The emptiness test must come first, since front() on an empty string is undefined. The size is
// in bytes, which equals characters here because just ASCII gets through.
bool valid_field_key(std::string_view key) {
  if (key.empty() || key.size() > 40 || key.front() < 'a' || key.front() > 'z') return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  for (auto r : kReservedKeys) {
    if (key == r) return false;
  }
  // The empty set limits the lookup to built-in tokens, so a key such as "amount" can't take over
  // a built-in name.
  return !is_known_alert_token(key, {});
}

}  // namespace

// Serves both a field's default and a value stored in the look, so the two obey the same rules.
// Returns nullopt when the value fits.
std::optional<RuleError> check_custom_field_value(std::string_view label, const CustomField& field,
                                                  const json::Value& value) {
  const std::string_view key = field.key;
  switch (field.type) {
    case FieldType::Number: {
      // The type is tested first, so get<double> runs only on a number.
      if (!value.is_number() || !std::isfinite(value.get<double>()))
        return field_problem(label, fmt::format("field '{}': expected a finite number", key));
      const double x = value.get<double>();
      // Both bounds are inclusive: with min 10, 9.5 is refused and 10 passes.
      if (field.min && x < *field.min)
        return field_problem(label, fmt::format("field '{}': value must be at least {}", key, base::plain_decimal(*field.min)));
      if (field.max && x > *field.max)
        return field_problem(label, fmt::format("field '{}': value must be at most {}", key, base::plain_decimal(*field.max)));
      return std::nullopt;
    }
    case FieldType::Color:
      if (!value.is_string()) return field_problem(label, fmt::format("field '{}': expected a colour string", key));
      if (!is_colour_value(value.get_ref<const std::string&>()))
        return field_problem(label, fmt::format("field '{}': use #rrggbb or transparent", key));
      return std::nullopt;
    case FieldType::Toggle:
      if (!value.is_boolean()) return field_problem(label, fmt::format("field '{}': expected true or false", key));
      return std::nullopt;
    case FieldType::Select: {
      if (!value.is_string())
        return field_problem(label, fmt::format("field '{}': expected one of the select options", key));
      const auto& s = value.get_ref<const std::string&>();
      // The value must equal an option exactly, with the same case and spaces.
      for (const auto& o : field.options) {
        if (o == s) return std::nullopt;
      }
      return field_problem(label, fmt::format("field '{}': '{}' isn't one of its options", key, s));
    }
    case FieldType::Text:
      if (!value.is_string()) return field_problem(label, fmt::format("field '{}': expected text", key));
      if (base::count_chars(value.get_ref<const std::string&>()) > 500)
        return field_problem(label, fmt::format("field '{}': text can be up to 500 characters", key));
      return std::nullopt;
  }
  // Each case above returns, so this is reached only by a type outside the enumerators.
  return std::nullopt;
}

std::expected<TokenSet, RuleError> check_custom_fields(std::string_view label, std::span<const CustomField> fields,
                                                      const std::map<std::string, json::Value>& values) {
  if (fields.size() > kMaxCustomFields) return std::unexpected(field_problem(label, "can have at most 32 custom fields"));
  TokenSet keys;
  // Holds views and pointers into the caller's fields, so it must not outlive this call.
  std::map<std::string_view, const CustomField*> by_key;
  for (const auto& f : fields) {
    if (!valid_field_key(f.key))
      return std::unexpected(field_problem(
          label, fmt::format("field key '{}' must start with a lowercase letter, use a-z/0-9/_ (up to 40 chars), and "
                             "not collide with built-in tokens",
                             f.key)));
    if (!keys.insert(f.key).second)
      return std::unexpected(field_problem(label, fmt::format("duplicate custom field key '{}'", f.key)));
    // Trimmed just for counting: a label of two spaces has length 0 and is refused, while the
    // stored label stays as it is.
    const auto label_chars = base::count_chars(base::trim(f.label));
    if (label_chars == 0 || label_chars > 80)
      return std::unexpected(field_problem(label, fmt::format("field '{}': label must be 1 to 80 characters", f.key)));
    if (f.type == FieldType::Select) {
      if (f.options.empty() || f.options.size() > 20)
        return std::unexpected(field_problem(label, fmt::format("field '{}': select fields need 1 to 20 options", f.key)));
      std::set<std::string_view> seen;
      for (const auto& o : f.options) {
        const auto n = base::count_chars(base::trim(o));
        // Length is counted without surrounding spaces, but uniqueness compares options as
        // written, as the value check does.
        if (n == 0 || n > 80 || !seen.insert(o).second)
          return std::unexpected(
              field_problem(label, fmt::format("field '{}': select options must be unique and 1 to 80 chars", f.key)));
      }
    }
    if (f.type == FieldType::Number) {
      if ((f.min && !std::isfinite(*f.min)) || (f.max && !std::isfinite(*f.max)))
        return std::unexpected(field_problem(label, fmt::format("field '{}': min and max must be finite numbers", f.key)));
      // Equal bounds are allowed and leave one possible value.
      if (f.min && f.max && *f.min > *f.max)
        return std::unexpected(field_problem(label, fmt::format("field '{}': min cannot exceed max", f.key)));
    }
    // Comes after the options and bounds are checked, because the default is tested against them.
    if (auto e = check_custom_field_value(label, f, f.default_value)) return std::unexpected(std::move(*e));
    by_key.emplace(f.key, &f);
  }
  // A stored value needs a declared field, but a field without a stored value is fine.
  for (const auto& [key, value] : values) {
    const auto it = by_key.find(key);
    if (it == by_key.end()) return std::unexpected(field_problem(label, fmt::format("unknown custom field value '{}'", key)));
    if (auto e = check_custom_field_value(label, *it->second, value)) return std::unexpected(std::move(*e));
  }
  return keys;
}

// Text that doesn't parse gives BadTemplate, as "{oops" does. Text that parses but uses a name
// neither built in nor in custom gives UnknownToken.
std::optional<RuleError> check_variation_template(std::string_view label, std::string_view text,
                                                  const TokenSet& custom) {
  auto parts = parse_template(text);
  if (!parts) return rule_error::BadTemplate{std::string(label), template_error_text(parts.error())};
  for (auto name : template_placeholder_names(*parts)) {
    if (!is_known_alert_token(name, custom)) return rule_error::UnknownToken{std::string(label), std::string(name)};
  }
  return std::nullopt;
}

std::optional<RuleError> validate_alert_timing(const Variation& v) {
  const std::string& label = v.name;
  if (v.volume > 100) return rule_error::BadVolume{label};
  // Both ends are allowed: 1000 and 60000 pass, 999 and 60001 don't.
  if (v.duration_ms < 1000 || v.duration_ms > 60000) return rule_error::BadDuration{label};
  if (v.weight > 1000) return rule_error::BadWeight{label};
  const Anim& a = v.anim;
  if (a.in_ms > 3000) return look_problem(label, "entrance timing must be 0 to 3000 ms");
  if (a.out_ms > 3000) return look_problem(label, "exit timing must be 0 to 3000 ms");
  if (a.text_delay_ms > 10000) return look_problem(label, "text delay must be 0 to 10000 ms");
  // The limits above keep this sum at 6000 or less. Equality is refused, so the look has some time
  // between entrance and exit.
  if (a.in_ms + a.out_ms >= v.duration_ms)
    return look_problem(label, "entrance plus exit must be shorter than total alert duration");
  if (a.text_delay_ms >= v.duration_ms) return look_problem(label, "text effect delay must start before the alert ends");
  // A UTF-8 character has at most four bytes, so more than 80000 bytes is always over 20000
  // characters. The size test settles that without counting.
  if (v.html.size() > 80000 || base::count_chars(v.html) > 20000) return rule_error::CustomHtmlTooLong{label};
  // The look's name goes into the name given to the CSS check, so its text is passed on unchanged.
  if (auto refusal = check_custom_css(fmt::format("variation '{}'.css", label), v.css))
    return rule_error::PassedOn{to_text(*refusal)};
  auto keys = check_custom_fields(label, v.fields, v.field_values);
  if (!keys) return std::move(keys.error());
  if (auto e = check_variation_template(label, v.title, *keys)) return e;
  if (auto e = check_variation_template(label, v.body, *keys)) return e;
  // Runs whether or not custom_enabled is set, so HTML that is switched off must be valid too.
  if (auto e = check_custom_alert_html(label, v.html, *keys)) return e;
  return std::nullopt;
}

}  // namespace corvalith::core
