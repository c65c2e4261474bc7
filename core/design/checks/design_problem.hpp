// Why a design, a layer's settings or a widget's settings can't be kept: the
// field the problem is about ("content.events.follow.variations[0].look.title")
// and what is wrong with it, written "field: reason"; or the problem of the
// shared choice or CSS check, which names its field itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/design/overlay.hpp"
#include "core/look/choice_field.hpp"
#include "core/look/custom_css.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

// The settings of a widget whose wrong type or range has one fixed text.
enum class WidgetSetting : std::uint8_t {
  Goal, Label, Title, Sections, SectionEntry, Speed, Font, Platforms, PlatformEntry,
  MaxEmotes, Size, LifetimeS, Physics, DurationS, FontSize,
};

namespace design_problem {
// Reasons with one text each.
enum class Fixed : std::uint8_t {
  MustBeObject,       // "must be an object."
  MustBeText,         // "must be text."
  MustBeBool,         // "must be true or false."
  MustBeList,         // "must be a list."
  EachEntryText,      // "each entry must be text."
  PickPicture,        // "pick a picture for this layer."
  PickVideo,          // "pick a video for this layer."
  PickPreset,         // "pick a motion background."
  SayLayerType,       // "say which kind of layer this is."
  StyleVariant,       // "use a short name in lowercase letters."
  PickLookMedia,      // "pick the picture or video to show."
  MacCopyVideoOnly,   // "a Mac copy is only for a video."
  Volume,             // "must be 0 to 100."
  AlertDuration,      // "an alert stays 1 to 60 seconds."
  ReadingTime,        // "leave time to read it between coming in and going out."
  FromZeroUp,         // "must be a number from 0 up."
  NestedTooDeep,      // "conditions can be nested at most 4 deep."
  CurrencyCode,       // "use a 3-letter currency code like INR."
  CombineCount,       // "combine 1 to 10 conditions."
  LookCount,          // "needs 1 to 10 looks."
  OneDefaultLook,     // "needs exactly one default look (a look without a condition)."
  LookId,             // "use letters, digits, dots, dashes or underscores."
  LookName,           // "give the look a name of 1 to 40 characters."
  NoEvents,           // "add a look for at least one event."
  NoStreamAlerts,     // "that platform doesn't have stream alerts."
  SceneName,          // "give the scene a name of 1 to 40 characters."
  NotADesignId,       // "that isn't a design id."
  LayerNotWidget,     // "a widget design styles a live widget, not a layer."
  ConfigWithStyle,    // "must be the widget's settings, without its style."
  ConfigTooBig,       // "the settings are too big."
  ThemeChoice,        // "choose molten, daylight, arcade, minimal or sticker."
  HeadingLine,        // "keep the heading on one line up to 80 characters."
  LabelLine,          // "keep the label on one line up to 40 characters."
  SectionCount,       // "choose 1 to 6 credits sections."
  ScrollSpeed,        // "scroll speed must be between 20 and 300."
  BuiltInFont,        // "choose one of the built-in fonts or \"system\"."
  WallPlatforms,      // "choose from twitch, youtube and kick."
  EmoteSize,          // "must be between 24 and 128 px."
  Lifetime,           // "must be between 1 and 20 seconds."
  PhysicsChoice,      // "choose bounce, rain or fountain."
  HighlightFontSize,  // "must be between 14 and 48 px."
  GoalRange,          // "must be between 1 and 100000000, or empty for none."
  HexColour,          // "must be a hex colour like #eef0f5."
  HexColourOrClear,   // "use a hex colour like #eef0f5 or clear it for the theme default."
};
struct NumberRange { double min = 0, max = 0; };   // "must be a number from 0 to 1."
struct DecimalRange { double min = 0, max = 0; };  // "must be -0.2 to 0.5."
struct WholeRange {                                // "must be 24 to 480 px."
  std::int64_t min = 0, max = 0;
  std::string_view unit;  // a literal, written as given: " px", "%", ""
};
struct NotOneOf {  // "\"big\" isn't one of cover, contain, fill."
  std::string value;
  std::span<const std::string_view> names;  // every name list here lives as long as the program
};
struct NotAColour { std::string value; };  // "\"red\" isn't a colour; use #rrggbb."
struct NotMedia { std::string value; };    // "\"x\" isn't a file from your media library."
struct NotAFont { std::string value; };    // "\"x\" isn't a font name (letters, digits, spaces and hyphens)."
struct TooLong { std::size_t max = 0; };   // "can be up to 500 characters."
struct BadTemplate { TemplateError error; };  // "a '{' at character 3 is never closed."
struct SharedId { std::string id; };       // "two looks share the id \"a\"."
struct SameSceneKey { std::string key; };  // "two scenes are both \"brb\"."
struct SceneKey { std::span<const std::string_view> keys; };  // "use one of in_game, ... (or custom_1 to custom_999)."
struct SceneCount { std::size_t max = 0; };  // "a theme has 1 to 8 scenes."
struct Layers { OverlayError error; };     // "widget 'w1': ... ."
struct Choose { std::span<const std::string_view> names; };            // "choose a, b."
struct ChooseAtLeastOne { std::span<const std::string_view> names; };  // "choose at least one of a, b."
struct ChooseFrom { std::span<const std::string_view> names; };        // "choose from a, b."
struct ListedTwice { std::string value; };     // "'x' is listed twice."
struct UnknownSection { std::string name; };   // "unknown section 'x'."
struct Setting { WidgetSetting setting = WidgetSetting::Goal; };  // the setting's one text

using Reason = std::variant<Fixed, NumberRange, DecimalRange, WholeRange, NotOneOf, NotAColour, NotMedia, NotAFont,
                            TooLong, BadTemplate, SharedId, SameSceneKey, SceneKey, SceneCount, Layers, Choose,
                            ChooseAtLeastOne, ChooseFrom, ListedTwice, UnknownSection, Setting>;

struct FieldProblem {
  std::string field;
  Reason reason;
};
}  // namespace design_problem

struct DesignProblem : std::variant<design_problem::FieldProblem, ChoiceProblem, CssRefusal> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const DesignProblem& problem);

// A problem about `field` ("config.size").
[[nodiscard]] DesignProblem field_problem(std::string field, design_problem::Reason reason);

// The field the problem names, renamed where it starts with `from`
// ("config.style.font" under "content.style").
void rename_problem_field(DesignProblem& problem, std::string_view from, std::string_view to);

// The text after the field: "must be a whole number, or empty for none.".
[[nodiscard]] std::string_view widget_setting_reason(WidgetSetting setting) noexcept;
// The member the setting is read from: "goal".
[[nodiscard]] std::string_view widget_setting_key(WidgetSetting setting) noexcept;

}  // namespace corvalith::core
