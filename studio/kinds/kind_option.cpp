/*
 * Builds the options of a kind's properties panel and finds the list that belongs to a kind id.
 * The builders take an option by value and return the changed copy, so the family lists can nest
 * or chain them. A lookup first rejects ids by length, then answers the empty panels, then asks
 * the families in turn, and last the capture kinds, which also need the device listings. The
 * result goes to the page through the JSON forms declared here.
 */
#include "studio/kinds/kind_option.hpp"

#include <array>

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::studio {

using json::field;
using json::kSkipNone;

// In the forms below, kSkipNone leaves an unset "shown_when" or "default" out of the object, while
// an unset "min", "max" or "step" is written as null.
CORVALITH_JSON_RECORD_FORM(ShownWhen, "ShownWhen", field("key", &ShownWhen::key),
                           field("values", &ShownWhen::values))

CORVALITH_JSON_RECORD_FORM(KindOption, "KindOption", field("key", &KindOption::key),
                           field("label", &KindOption::label), field("kind", &KindOption::kind),
                           field("help", &KindOption::help), field("visible", &KindOption::visible),
                           field("enabled", &KindOption::enabled), field("min", &KindOption::min),
                           field("max", &KindOption::max), field("step", &KindOption::step),
                           field("slider", &KindOption::slider), field("suffix", &KindOption::suffix),
                           field("choices", &KindOption::choices), field("values", &KindOption::values),
                           field("group", &KindOption::group), field("checkable", &KindOption::checkable),
                           field("path", &KindOption::path), field("filter", &KindOption::filter),
                           field("text_type", &KindOption::text_type), field("monospace", &KindOption::monospace),
                           field("shown_when", &KindOption::shown_when, kSkipNone),
                           field("default", &KindOption::default_value, kSkipNone))

namespace {

// Two dialog entries parted by ";;"; the adjacent literals join into one string.
constexpr std::string_view kMediaFilesFilter =
    "Media Files (*.mp4 *.m4v *.mov *.mkv *.webm *.flv *.ts *.avi *.mp3 *.m4a *.aac *.wav *.ogg *.opus *.flac);;All "
    "Files (*.*)";

// Ids outside these lengths are no kind's.
constexpr std::size_t kShortestKind = 9;
// Both limits are inclusive: "slideshow" has 9 characters and "wasapi_process_output_capture" has
// 29. A kind with a longer id gets no panel until this is raised.
constexpr std::size_t kLongestKind = 29;

// The kinds that have a panel with nothing on it.
constexpr std::array<std::string_view, 3> kEmptyPanels = {"corvalith_freeze", "corvalith_vst", "invert_polarity_filter"};

}  // namespace

// What isn't passed keeps the defaults of KindOption: visible, enabled, no bounds, no condition
// and no default value.
KindOption new_kind_option(std::string_view key, std::string_view label, std::string_view kind) {
  KindOption o;
  o.key = std::string(key);
  o.label = std::string(label);
  o.kind = std::string(kind);
  return o;
}

KindOption with_help(KindOption o, std::string_view help) {
  o.help = std::string(help);
  return o;
}

KindOption with_suffix(KindOption o, std::string_view suffix) {
  o.suffix = std::string(suffix);
  return o;
}

// Sets the dialog mode and its filter together; the option's control kind stays as it was.
KindOption with_file_filter(KindOption o, std::string_view filter) {
  o.path = "file";
  o.filter = std::string(filter);
  return o;
}

KindOption with_media_files(KindOption o) {
  o.path = "files";
  o.filter = std::string(kMediaFilesFilter);
  return o;
}

// Choices and values run in parallel: the label at an index is stored as the value at the same
// index. Both are cleared first, so a second call replaces the items rather than adding to them.
KindOption with_choices(KindOption o, const std::vector<ChoiceItem>& items) {
  o.choices.clear();
  o.values.clear();
  o.choices.reserve(items.size());
  o.values.reserve(items.size());
  for (const auto& item : items) {
    o.choices.push_back(item.label);
    o.values.push_back(item.value);
  }
  return o;
}

// The condition holds one value, and a later call replaces it.
KindOption with_shown_when(KindOption o, std::string_view key, json::Value value) {
  o.shown_when = ShownWhen{std::string(key), {std::move(value)}};
  return o;
}

KindOption with_range(KindOption o, double min, double max, double step) {
  o.min = min;
  o.max = max;
  o.step = step;
  return o;
}

KindOption as_slider(KindOption o) {
  o.slider = true;
  return o;
}

KindOption number_option(std::string_view key, std::string_view label, std::string_view kind, double min, double max,
                         double step) {
  return with_range(new_kind_option(key, label, kind), min, max, step);
}

KindOption list_option(std::string_view key, std::string_view label, const std::vector<ChoiceItem>& items) {
  return with_choices(new_kind_option(key, label, "list"), items);
}

std::vector<ChoiceItem> choice_items_from_pairs(const std::vector<std::pair<std::string, json::Value>>& pairs) {
  std::vector<ChoiceItem> out;
  out.reserve(pairs.size());
  for (const auto& [label, value] : pairs) out.push_back({label, value});
  return out;
}

std::optional<KindOptions> kind_option_list(std::string_view kind) {
  return kind_option_list(kind, system_device_listings());
}

std::optional<KindOptions> kind_option_list(std::string_view kind, const DeviceListings& listings) {
  if (kind.size() < kShortestKind || kind.size() > kLongestKind) return std::nullopt;
  for (const auto empty : kEmptyPanels) {
    // An empty list says the kind has a panel without options; nullopt says it has no panel here.
    if (kind == empty) return KindOptions{};
  }
  using Family = std::optional<KindOptions> (*)(std::string_view);
  // Only families that need nothing but the id fit this function type, so the capture kinds stay
  // outside the loop.
  for (const Family family : {&transition_kind_options, &source_kind_options, &video_filter_options,
                              &audio_filter_options, &own_filter_options}) {
    // This tests whether there is a list, not whether it has options, so an empty list from a
    // family also ends the search.
    if (auto list = family(kind)) return list;
  }
  // Asked last, so its nullopt is the final answer for an unknown kind.
  return capture_kind_options(kind, listings);
}

json::Value kind_options_to_json(const KindOptions& options) { return json::to_value(options); }

}  // namespace corvalith::studio
