/*
 * Builds the alert an overlay shows from an event and the settings chosen for it.
 * alert_template_vars turns the event into named text values, which render_rule_alert puts into a
 * rule variation's title and body along with the variation's custom fields. apply_design_variation
 * can then replace the text, media, timing and layout of that finished alert with a design's,
 * unless the alert has custom markup. Both paths hold volume and duration to the same limits.
 */
#include "core/alerts/playing/alert_render.hpp"

#include <algorithm>

#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/look/alert_look.hpp"
#include "core/model/platform.hpp"
#include "core/alerts/choice/event_measures.hpp"
#include "core/model/money.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {

namespace {

// A custom field's value as text beside the event's values.
std::string field_text(const json::Value& v) {
  // Strings come out without JSON quotes. Null, arrays and objects give empty text.
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return json::value_to_text(v);
  if (v.is_string()) return v.get<std::string>();
  return {};
}

bool blank(std::string_view s) { return base::trim(s).empty(); }

}  // namespace

std::string tier_display_name(const Tier& tier) {
  // The index is the position among Tier's alternatives, so reordering them would change the names
  // given here. Whatever lies past the first four must be a Level, or std::get throws.
  switch (tier.index()) {
    case 0: return "Prime";
    case 1: return "Tier 1";
    case 2: return "Tier 2";
    case 3: return "Tier 3";
    default: return std::get<Tier::Level>(tier).name;
  }
}

// A value the event lacks gets no key at all, rather than an empty one. That matters in
// render_rule_alert, where a custom field of the same name can then fill the place.
TemplateValues alert_template_vars(const Event& event) {
  TemplateValues v;
  v["platform"] = std::string(platform_label(event.platform));
  if (const Actor* person = event_person(event.kind)) {
    v["name"] = person->display_name;
    // Falls back to the display name when the person has no login, so `user` is set whenever
    // `name` is.
    v["user"] = person->login ? *person->login : person->display_name;
  }
  // `amount` differs by kind: a bare number for raids, gift batches and platform gifts, formatted
  // money for paid messages and tips.
  const EventKind& k = event.kind;
  if (const auto* c = std::get_if<kind::ChatMessage>(&k)) {
    v["message"] = c->content.text;
  } else if (const auto* r = std::get_if<kind::Raid>(&k)) {
    v["viewers"] = std::to_string(r->viewers);
    v["viewers_text"] = format_count_words(r->viewers, "viewer", "viewers");
    v["amount"] = std::to_string(r->viewers);
  } else if (const auto* s = std::get_if<kind::Subscription>(&k)) {
    v["months"] = std::to_string(s->months);
    v["months_text"] = format_count_words(s->months, "month", "months");
    v["tier"] = tier_display_name(s->tier);
    if (s->message) v["message"] = s->message->text;
    if (s->gifted_by) v["gifter"] = s->gifted_by->display_name;
  } else if (const auto* g = std::get_if<kind::GiftBatch>(&k)) {
    v["count"] = std::to_string(g->count);
    v["count_text"] = format_count_words(g->count, "sub", "subs");
    v["amount"] = std::to_string(g->count);
    v["tier"] = tier_display_name(g->tier);
  } else if (const auto* p = std::get_if<kind::PlatformGift>(&k)) {
    v["amount"] = std::to_string(p->value.amount);
    v["value"] = format_platform_value(p->value);
    v["unit"] = platform_unit_name(p->value, p->value.amount);
    if (p->message) v["message"] = p->message->text;
  } else if (const auto* m = std::get_if<kind::PaidMessage>(&k)) {
    v["amount"] = format_money(m->money);
    v["currency"] = m->money.currency;
    if (m->content) v["message"] = m->content->text;
  } else if (const auto* t = std::get_if<kind::Tip>(&k)) {
    v["amount"] = format_money(t->money);
    v["currency"] = t->money.currency;
    if (t->message) v["message"] = *t->message;
  } else if (const auto* r = std::get_if<kind::RewardRedemption>(&k)) {
    v["reward"] = r->reward;
    v["cost"] = std::to_string(r->cost);
    if (r->input) v["message"] = *r->input;
  }
  return v;
}

RenderedAlert render_rule_alert(std::string alert_id, const AlertRule& rule, const Variation& variation,
                                const Event& event) {
  const TemplateValues event_vars = alert_template_vars(event);

  std::map<std::string, json::Value> field_values;
  for (const CustomField& f : variation.fields) {
    // Goes by the fields the variation declares: a stored value without a matching field is
    // ignored, and a field without a stored value takes its default.
    const auto given = variation.field_values.find(f.key);
    field_values[f.key] = given != variation.field_values.end() ? given->second : f.default_value;
  }
  // The event's own values win over fields of the same name.
  TemplateValues text_vars = event_vars;
  // emplace leaves an existing key as it is, which is what lets the event's value win.
  for (const auto& [key, value] : field_values) text_vars.emplace(key, field_text(value));

  RenderedAlert a;
  a.alert_id = std::move(alert_id);
  a.event_id = event.id;
  a.rule_id = rule.id;
  a.variation_id = variation.id;
  a.kind = std::string(event_kind_name(event.kind));
  a.platform = event.platform;
  a.body = render_text(text_vars, variation.body);
  a.title = render_text(text_vars, variation.title);
  a.image = variation.image;
  a.sound = variation.sound;
  // Caps without raising: 250 becomes 100, and 0 stays silent.
  a.volume = std::min<std::uint8_t>(variation.volume, 100);
  // Keeps an alert between one second and one minute: 200 becomes 1000 and 90000 becomes 60000.
  // The queue's deadline is built on this value.
  a.duration_ms = std::clamp<std::uint32_t>(variation.duration_ms, 1'000, 60'000);
  a.layout = variation.layout;
  a.css = variation.css;
  // Speaks the body after its values are filled in, so this must follow render_text. A body that
  // comes out blank gets no speech, and attach_alert_speech then refuses audio for it.
  if (variation.tts && !blank(a.body)) a.tts_text = a.body;
  a.test = event.origin == EventOrigin::Test;
  a.anim = variation.anim;
  if (variation.custom_enabled) {
    // The fields can be moved away here because `text_vars` already holds their text. They keep
    // their JSON types, while `vars` takes the event's values alone, each shortened by take_chars.
    CustomAlertRender custom{variation.html, variation.css, std::move(field_values), {}};
    for (const auto& [key, value] : event_vars) custom.vars.emplace(key, std::string(base::take_chars(value, 2'000)));
    a.custom = std::move(custom);
  }
  return a;
}

namespace {

// Splits a filled-in text into parts that carry their highlight flag, so an overlay can style them
// separately.
std::vector<TextPart> text_parts(const TemplateValues& values, std::string_view text) {
  std::vector<TextPart> out;
  for (auto& span : render_text_spans(values, text)) out.push_back({std::move(span.text), span.highlight});
  return out;
}

std::string joined(const std::vector<TextPart>& parts) {
  std::string out;
  for (const auto& p : parts) out += p.text;
  return out;
}

// A reference into this computer's media library is no address an overlay
// can load; only a picture or a video with its own address is shown.
std::optional<std::string> shown_ref(const std::optional<std::string>& ref) {
  if (!ref || ref->starts_with("asset:")) return std::nullopt;
  return ref;
}

}  // namespace

// Expects an alert already built by render_rule_alert. Its ids, kind and speech text are kept, so
// what is spoken still comes from the rule's variation.
void apply_design_variation(RenderedAlert& alert, const Design& design, EventKey key, const DesignVariation& variation,
                            const Event& event) {
  // Custom markup takes precedence, and the alert is left wholly unchanged.
  if (alert.custom) return;
  const TemplateValues vars = alert_template_vars(event);
  const AlertLook& look = variation.look;
  AlertDesignView view;
  view.design_id = design.id;
  view.variation_id = variation.id;
  view.event_key = key;
  view.branded = design.branded;
  view.look = look;
  view.title_parts = text_parts(vars, look.title);
  view.body_parts = text_parts(vars, look.body);
  view.intensity = alert_intensity(event);

  // The plain texts are joined from the same parts the design view holds, so the two forms cannot
  // differ.
  alert.title = joined(view.title_parts);
  alert.body = joined(view.body_parts);
  // With other kinds of media the image is cleared, even if the look has a reference, so the one
  // from the rule's variation does not linger.
  const bool picture = look.media.kind == MediaKind::Image || look.media.kind == MediaKind::Video;
  alert.image = picture ? shown_ref(look.media.ref) : std::nullopt;
  alert.sound = shown_ref(look.sound.ref);
  alert.volume = std::min<std::uint8_t>(look.sound.volume, 100);
  alert.duration_ms = std::clamp<std::uint32_t>(look.duration_ms, 1'000, 60'000);
  alert.layout = "design";
  alert.css = look.css;
  // Moved in last, because the title and body above are still read from the view.
  alert.design = std::move(view);
}

}  // namespace corvalith::core
