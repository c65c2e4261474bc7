/*
 * Turns a refused design into one line of text. The checks build a problem from a field path and a
 * typed reason, and the wording is made only when to_text is called, so a caller can still rename
 * the path in between. A reason is either a bare enumerator, looked up in a switch, or a small
 * struct whose values are formatted into its sentence. Nothing here judges a design: the limits
 * named in the texts are enforced by the checks, so a limit and its sentence must change together.
 */
#include "core/design/checks/design_problem.hpp"

#include <fmt/format.h>

#include "base/overload.hpp"
#include "base/text/decimal.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

namespace {

using namespace design_problem;

// Cuts a quoted value to 40 characters, so that an oversized input can't swell the message. The
// result is a view into that value and has to be used while the reason is alive, as each
// fmt::format call below does.
std::string_view shown(std::string_view value) { return base::take_chars(value, 40); }

std::string_view fixed_text(Fixed f) {
  switch (f) {
    case Fixed::MustBeObject: return "must be an object.";
    case Fixed::MustBeText: return "must be text.";
    case Fixed::MustBeBool: return "must be true or false.";
    case Fixed::MustBeList: return "must be a list.";
    case Fixed::EachEntryText: return "each entry must be text.";
    case Fixed::PickPicture: return "pick a picture for this layer.";
    case Fixed::PickVideo: return "pick a video for this layer.";
    case Fixed::PickPreset: return "pick a motion background.";
    case Fixed::SayLayerType: return "say which kind of layer this is.";
    case Fixed::StyleVariant: return "use a short name in lowercase letters.";
    case Fixed::PickLookMedia: return "pick the picture or video to show.";
    case Fixed::MacCopyVideoOnly: return "a Mac copy is only for a video.";
    case Fixed::Volume: return "must be 0 to 100.";
    case Fixed::AlertDuration: return "an alert stays 1 to 60 seconds.";
    case Fixed::ReadingTime: return "leave time to read it between coming in and going out.";
    case Fixed::FromZeroUp: return "must be a number from 0 up.";
    case Fixed::NestedTooDeep: return "conditions can be nested at most 4 deep.";
    case Fixed::CurrencyCode: return "use a 3-letter currency code like INR.";
    case Fixed::CombineCount: return "combine 1 to 10 conditions.";
    case Fixed::LookCount: return "needs 1 to 10 looks.";
    case Fixed::OneDefaultLook: return "needs exactly one default look (a look without a condition).";
    case Fixed::LookId: return "use letters, digits, dots, dashes or underscores.";
    case Fixed::LookName: return "give the look a name of 1 to 40 characters.";
    case Fixed::NoEvents: return "add a look for at least one event.";
    case Fixed::NoStreamAlerts: return "that platform doesn't have stream alerts.";
    case Fixed::SceneName: return "give the scene a name of 1 to 40 characters.";
    case Fixed::NotADesignId: return "that isn't a design id.";
    case Fixed::LayerNotWidget: return "a widget design styles a live widget, not a layer.";
    case Fixed::ConfigWithStyle: return "must be the widget's settings, without its style.";
    case Fixed::ConfigTooBig: return "the settings are too big.";
    // The same five names stand in kThemes of the widget config check, and a new theme needs both.
    case Fixed::ThemeChoice: return "choose molten, daylight, arcade, minimal or sticker.";
    case Fixed::HeadingLine: return "keep the heading on one line up to 80 characters.";
    case Fixed::LabelLine: return "keep the label on one line up to 40 characters.";
    case Fixed::SectionCount: return "choose 1 to 6 credits sections.";
    case Fixed::ScrollSpeed: return "scroll speed must be between 20 and 300.";
    case Fixed::BuiltInFont: return "choose one of the built-in fonts or \"system\".";
    case Fixed::WallPlatforms: return "choose from twitch, youtube and kick.";
    case Fixed::EmoteSize: return "must be between 24 and 128 px.";
    case Fixed::Lifetime: return "must be between 1 and 20 seconds.";
    case Fixed::PhysicsChoice: return "choose bounce, rain or fountain.";
    case Fixed::HighlightFontSize: return "must be between 14 and 48 px.";
    case Fixed::GoalRange: return "must be between 1 and 100000000, or empty for none.";
    case Fixed::HexColour: return "must be a hex colour like #eef0f5.";
    case Fixed::HexColourOrClear: return "use a hex colour like #eef0f5 or clear it for the theme default.";
  }
  // The missing default lets a compiler warn when a new enumerator has no text. Only a number cast
  // from outside the enum gets here, and its reason is empty.
  return {};
}

// Needs a lambda for each alternative of Reason, or std::visit won't compile, so a new reason
// can't go without a text. All of them have to return std::string too, which is why the looked-up
// views are copied into one.
std::string reason_text(const Reason& reason) {
  return std::visit(
      base::Overload{
          [](Fixed f) { return std::string(fixed_text(f)); },
          [](const NumberRange& r) {
            return fmt::format("must be a number from {} to {}.", base::plain_decimal(r.min), base::plain_decimal(r.max));
          },
          [](const DecimalRange& r) {
            return fmt::format("must be {} to {}.", base::plain_decimal(r.min), base::plain_decimal(r.max));
          },
          [](const WholeRange& r) { return fmt::format("must be {} to {}{}.", r.min, r.max, r.unit); },
          [](const NotOneOf& r) { return fmt::format("\"{}\" isn't one of {}.", shown(r.value), fmt::join(r.names, ", ")); },
          [](const NotAColour& r) { return fmt::format("\"{}\" isn't a colour; use #rrggbb.", shown(r.value)); },
          [](const NotMedia& r) { return fmt::format("\"{}\" isn't a file from your media library.", shown(r.value)); },
          [](const NotAFont& r) {
            return fmt::format("\"{}\" isn't a font name (letters, digits, spaces and hyphens).", shown(r.value));
          },
          [](const TooLong& r) { return fmt::format("can be up to {} characters.", r.max); },
          [](const BadTemplate& r) { return template_error_text(r.error) + "."; },
          [](const SharedId& r) { return fmt::format("two looks share the id \"{}\".", r.id); },
          [](const SameSceneKey& r) { return fmt::format("two scenes are both \"{}\".", r.key); },
          [](const SceneKey& r) {
            return fmt::format("use one of {} (or custom_1 to custom_999).", fmt::join(r.keys, ", "));
          },
          [](const SceneCount& r) { return fmt::format("a theme has 1 to {} scenes.", r.max); },
          [](const Layers& r) { return core_validation_error_fmt(r.error) + "."; },
          [](const Choose& r) { return fmt::format("choose {}.", fmt::join(r.names, ", ")); },
          [](const ChooseAtLeastOne& r) { return fmt::format("choose at least one of {}.", fmt::join(r.names, ", ")); },
          [](const ChooseFrom& r) { return fmt::format("choose from {}.", fmt::join(r.names, ", ")); },
          [](const ListedTwice& r) { return fmt::format("'{}' is listed twice.", r.value); },
          [](const UnknownSection& r) { return fmt::format("unknown section '{}'.", r.name); },
          [](const Setting& r) { return std::string(widget_setting_reason(r.setting)); },
      },
      reason);
}

// Compares plain text, not path steps, so `from` should end where a name ends. From "config.style"
// to "content.style", the field "config.style.font" loses its first 12 characters and becomes
// "content.style.font"; "config.size" stays as it is. An empty `from` matches any field and puts
// `to` in front.
void rename(std::string& field, std::string_view from, std::string_view to) {
  if (field.starts_with(from)) field.replace(0, from.size(), to);
}

}  // namespace

// Writes only a FieldProblem itself and leaves the other two to the to_text of their own type.
// Those overloads must be declared before this point: a DesignProblem can be built from either
// type, so the call would otherwise pick this function again and never end. The cast hands
// std::visit the plain std::variant, since not every standard library accepts a class derived from
// it.
std::string to_text(const DesignProblem& problem) {
  return std::visit(base::Overload{
                        [](const FieldProblem& p) { return p.field + ": " + reason_text(p.reason); },
                        [](const ChoiceProblem& p) { return to_text(p); },
                        [](const CssRefusal& p) { return to_text(p); },
                    },
                    static_cast<const DesignProblem::variant&>(problem));
}

// Takes both by value and moves them in, so a temporary path isn't copied. A bare Fixed value or
// one of the reason structs converts to Reason at the call.
DesignProblem field_problem(std::string field, Reason reason) {
  return FieldProblem{std::move(field), std::move(reason)};
}

// Changes the problem in place and leaves its reason alone. A CssRefusal keeps its path in
// `label`, so it needs its own branch.
void rename_problem_field(DesignProblem& problem, std::string_view from, std::string_view to) {
  std::visit(base::Overload{
                 [&](FieldProblem& p) { rename(p.field, from, to); },
                 [&](ChoiceProblem& p) { rename(p.field, from, to); },
                 [&](CssRefusal& p) { rename(p.label, from, to); },
             },
             static_cast<DesignProblem::variant&>(problem));
}

// Some settings have a second text among the Fixed reasons, for a value of the right type but out
// of range: a speed of "fast" gets the text here, a speed of 400 gets Fixed::ScrollSpeed. A
// max_emotes of 400 gets the text here too, as it has no second one.
std::string_view widget_setting_reason(WidgetSetting setting) noexcept {
  switch (setting) {
    case WidgetSetting::Goal: return "must be a whole number, or empty for none.";
    case WidgetSetting::Label: return "must be text.";
    case WidgetSetting::Title: return "must be text.";
    case WidgetSetting::Sections: return "must be a list of sections.";
    case WidgetSetting::SectionEntry: return "each section must be text.";
    case WidgetSetting::Speed: return "scroll speed must be a number from 20 to 300.";
    case WidgetSetting::Font: return "must be a font name.";
    case WidgetSetting::Platforms: return "must be a list of platforms.";
    case WidgetSetting::PlatformEntry: return "each platform must be text.";
    case WidgetSetting::MaxEmotes: return "must be a whole number from 5 to 120.";
    case WidgetSetting::Size: return "must be a whole number from 24 to 128 px.";
    case WidgetSetting::LifetimeS: return "must be a number from 1 to 20 seconds.";
    case WidgetSetting::Physics: return "must be bounce, rain or fountain.";
    case WidgetSetting::DurationS: return "leave empty to stay until dismissed, or pick 5 to 3600 seconds.";
    case WidgetSetting::FontSize: return "must be a whole number from 14 to 48 px.";
  }
  return {};
}

// These must be the same keys the widget checks look up, or a problem would point at a member that
// was never read.
std::string_view widget_setting_key(WidgetSetting setting) noexcept {
  switch (setting) {
    case WidgetSetting::Goal: return "goal";
    case WidgetSetting::Label: return "label";
    case WidgetSetting::Title: return "title";
    // A bad entry is reported on the list as a whole, without its index, so two settings share one
    // key.
    case WidgetSetting::Sections:
    case WidgetSetting::SectionEntry: return "sections";
    case WidgetSetting::Speed: return "speed";
    case WidgetSetting::Font: return "font";
    case WidgetSetting::Platforms:
    case WidgetSetting::PlatformEntry: return "platforms";
    case WidgetSetting::MaxEmotes: return "max_emotes";
    case WidgetSetting::Size: return "size";
    case WidgetSetting::LifetimeS: return "lifetime_s";
    case WidgetSetting::Physics: return "physics";
    case WidgetSetting::DurationS: return "duration_s";
    case WidgetSetting::FontSize: return "font_size";
  }
  return {};
}

}  // namespace corvalith::core
