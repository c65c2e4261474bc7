// The stream's title, category, tags, language, description and thumbnail,
// set once for every platform with optional overrides for Twitch, YouTube
// and Kick; the rules that check and clean it, merge what one platform
// receives, keep presets and the history of what was applied, and choose a
// YouTube video category by name.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/box.hpp"
#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// A category's id on each platform, as the platform's category search gave it.
struct CategoryIds {
  std::optional<std::string> twitch;
  std::optional<std::string> youtube;
  std::optional<std::string> kick;
  bool operator==(const CategoryIds&) const = default;
};
CORVALITH_JSON_RECORD(CategoryIds);

struct Category {
  std::string name;
  CategoryIds ids;
  bool operator==(const Category&) const = default;
};
CORVALITH_JSON_RECORD(Category);

struct StreamInfo;

// An override is a whole stream info whose own `per` stays empty.
struct PerPlatform {
  json::Box<StreamInfo> twitch;
  json::Box<StreamInfo> youtube;
  json::Box<StreamInfo> kick;
  bool operator==(const PerPlatform&) const = default;
};
CORVALITH_JSON_RECORD(PerPlatform);

// Every field is optional: an absent field leaves the platform's as it is.
struct StreamInfo {
  std::optional<std::string> title;
  std::optional<Category> category;
  std::optional<std::vector<std::string>> tags;  // an empty list is a value: it clears the tags
  std::optional<std::string> language;
  std::optional<std::string> description;
  std::optional<std::string> thumbnail;  // a picture id in the media library
  PerPlatform per;
  bool operator==(const StreamInfo&) const = default;
};
CORVALITH_JSON_RECORD(StreamInfo);

struct Preset {
  std::string id;
  std::string name;
  StreamInfo info;
  std::int64_t updated_at = 0;
  bool operator==(const Preset&) const = default;
};
CORVALITH_JSON_RECORD(Preset);

struct PlatformError {
  std::string code;
  std::string message;
  std::optional<std::string> hint;
  bool operator==(const PlatformError&) const = default;
};
CORVALITH_JSON_RECORD(PlatformError);

// What one platform made of an application.
struct PlatformResult {
  Platform platform = Platform::Twitch;
  bool ok = false;
  std::vector<std::string> applied;  // the StreamInfo keys the platform changed
  std::vector<std::string> skipped;  // notes on fields left out or changed in meaning
  std::optional<PlatformError> error;
  bool waiting = false;  // YouTube takes it when its live broadcast exists
  std::optional<std::string> category;
  bool operator==(const PlatformResult&) const = default;
};
CORVALITH_JSON_RECORD(PlatformResult);

struct HistoryEntry {
  StreamInfo info;
  std::int64_t at = 0;
  std::vector<PlatformResult> results;
  bool operator==(const HistoryEntry&) const = default;
};
CORVALITH_JSON_RECORD(HistoryEntry);

inline constexpr std::size_t kStreamInfoHistory = 20;

// What is wrong with stream info or a preset of it.
namespace stream_info_problem {
enum class Field : std::uint8_t {
  EmptyTitle,       // "title: write a title, or leave it out to keep the current one."
  LongTitle,        // "title: 140 characters at most (Twitch's limit)."
  Category,         // "category: pick a category (1 to 100 characters)."
  CategoryId,       // "category: that category id isn't one a platform gave."
  TooManyTags,      // "tags: 10 tags at most."
  Language,         // "language: a two-letter code like en, hi or es."
  LongDescription,  // "description: 5000 characters at most (YouTube's limit)."
  AngleBrackets,    // "description: YouTube doesn't allow < or > in a description."
  Thumbnail,        // "thumbnail: pick a picture from your media library."
};
struct BadTag { std::string tag; };             // "tags: "a b" can only have letters and numbers, ..."
struct NestedOverride { std::string_view platform; };  // "per.kick: a platform's own fields can't have ..."
struct Empty {};                                // "Fill in at least one of title, category, ..."
struct PresetName {};                           // "name: give the preset a name of 1 to 60 characters."
struct PresetTaken { std::string name; };       // "A preset called "Chill" already exists."
}  // namespace stream_info_problem

struct StreamInfoProblem {
  std::variant<stream_info_problem::Field, stream_info_problem::BadTag, stream_info_problem::NestedOverride,
               stream_info_problem::Empty, stream_info_problem::PresetName, stream_info_problem::PresetTaken>
      problem;
  // A field of a platform's own overrides: its text begins "per.youtube.".
  std::string_view platform;
};
[[nodiscard]] std::string to_text(const StreamInfoProblem& problem);

// The cleaned info with its surviving overrides, or the first problem.
[[nodiscard]] std::expected<StreamInfo, StreamInfoProblem> validate_stream_info(StreamInfo info);

// The field rules of one level; `per` is passed through untouched.
[[nodiscard]] std::expected<StreamInfo, StreamInfoProblem> normalize_stream_info_fields(StreamInfo info);

// What the platform receives: the top level with the platform's own fields
// over it, and no overrides.
StreamInfo stream_info_for_platform(const StreamInfo& info, Platform platform);

[[nodiscard]] std::expected<Preset, StreamInfoProblem> validate_stream_info_preset(Preset preset,
                                                                                 std::span<const Preset> stored);

// Newest first, at most 20.
void push_stream_info_history(std::vector<HistoryEntry>& history, HistoryEntry entry);

// Only Twitch, YouTube and Kick keep category ids.
void set_category_id(CategoryIds& ids, Platform platform, std::string id);

// A two-digit YouTube video category for a category name: "22", "10", "26",
// "28", or "20" for games and everything else.
std::string youtube_category_for(std::string_view name);

}  // namespace corvalith::core
