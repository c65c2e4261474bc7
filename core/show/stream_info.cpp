/*
 * Checks and cleans the stream details a user fills in, and gives their JSON forms. The shared
 * fields and each platform's overrides go through the same normalizing step; the validator around
 * it takes the overrides apart, cleans them and puts them back. A preset passes its own name
 * checks and then the same validator. The platform view lays one platform's overrides over the
 * shared fields and doesn't validate, so it expects details that were already cleaned. The first
 * problem found ends a validation and is returned as data, which to_text turns into a message.
 */
#include "core/show/stream_info.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(CategoryIds, "CategoryIds",
                           json::field("twitch", &CategoryIds::twitch, json::kDefault | json::kSkipNone),
                           json::field("youtube", &CategoryIds::youtube, json::kDefault | json::kSkipNone),
                           json::field("kick", &CategoryIds::kick, json::kDefault | json::kSkipNone))

CORVALITH_JSON_RECORD_FORM(Category, "Category", json::field("name", &Category::name),
                           json::field("ids", &Category::ids, json::kDefault))

CORVALITH_JSON_RECORD_FORM(PerPlatform, "PerPlatform",
                           json::field("twitch", &PerPlatform::twitch, json::kDefault | json::kSkipEmpty),
                           json::field("youtube", &PerPlatform::youtube, json::kDefault | json::kSkipEmpty),
                           json::field("kick", &PerPlatform::kick, json::kDefault | json::kSkipEmpty))

CORVALITH_JSON_RECORD_FORM(StreamInfo, "StreamInfo", json::field("title", &StreamInfo::title, json::kDefault),
                           json::field("category", &StreamInfo::category, json::kDefault),
                           json::field("tags", &StreamInfo::tags, json::kDefault),
                           json::field("language", &StreamInfo::language, json::kDefault),
                           json::field("description", &StreamInfo::description, json::kDefault | json::kSkipNone),
                           json::field("thumbnail", &StreamInfo::thumbnail, json::kDefault | json::kSkipNone),
                           json::field("per", &StreamInfo::per, json::kDefault | json::kSkipDefault))

// A new preset comes without its id and time; both read as their defaults.
CORVALITH_JSON_RECORD_FORM(Preset, "Preset", json::field("id", &Preset::id, json::kDefault),
                           json::field("name", &Preset::name), json::field("info", &Preset::info),
                           json::field("updated_at", &Preset::updated_at, json::kDefault))

CORVALITH_JSON_RECORD_FORM(PlatformError, "PlatformError", json::field("code", &PlatformError::code),
                           json::field("message", &PlatformError::message),
                           json::field("hint", &PlatformError::hint, json::kDefault))

CORVALITH_JSON_RECORD_FORM(PlatformResult, "PlatformResult", json::field("platform", &PlatformResult::platform),
                           json::field("ok", &PlatformResult::ok),
                           json::field("applied", &PlatformResult::applied, json::kDefault),
                           json::field("skipped", &PlatformResult::skipped, json::kDefault),
                           json::field("error", &PlatformResult::error, json::kDefault),
                           json::field("waiting", &PlatformResult::waiting, json::kDefault | json::kSkipFalse),
                           json::field("category", &PlatformResult::category, json::kDefault | json::kSkipNone))

CORVALITH_JSON_RECORD_FORM(HistoryEntry, "HistoryEntry", json::field("info", &HistoryEntry::info),
                           json::field("at", &HistoryEntry::at),
                           json::field("results", &HistoryEntry::results, json::kDefault))

namespace {

using base::is_control;

// Asks whether a field is given, not whether it holds something: an empty tag list or description
// counts.
bool any_field(const StreamInfo& i) {
  return i.title || i.category || i.tags || i.language || i.description || i.thumbnail;
}

bool any_override(const PerPlatform& p) { return p.twitch || p.youtube || p.kick; }

bool id_char(char c) { return base::is_ascii_alnum(c) || c == '-'; }

std::string trimmed(std::string_view s) { return std::string(base::trim(s)); }

}  // namespace

// A problem inside an override gets its platform in front, so a bad Twitch title reads
// "per.twitch.title: write a title...".
std::string to_text(const StreamInfoProblem& p) {
  using namespace stream_info_problem;
  std::string text = p.platform.empty() ? std::string() : fmt::format("per.{}.", p.platform);
  text += std::visit(
      base::Overload{
          [](Field f) -> std::string {
            switch (f) {
              case Field::EmptyTitle: return "title: write a title, or leave it out to keep the current one.";
              case Field::LongTitle: return "title: 140 characters at most (Twitch's limit).";
              case Field::Category: return "category: pick a category (1 to 100 characters).";
              case Field::CategoryId: return "category: that category id isn't one a platform gave.";
              case Field::TooManyTags: return "tags: 10 tags at most.";
              case Field::Language: return "language: a two-letter code like en, hi or es.";
              case Field::LongDescription: return "description: 5000 characters at most (YouTube's limit).";
              case Field::AngleBrackets: return "description: YouTube doesn't allow < or > in a description.";
              case Field::Thumbnail: return "thumbnail: pick a picture from your media library.";
            }
            return {};
          },
          [](const BadTag& e) {
            // The tag is the user's own text of any length, so it is cut to keep the message
            // short.
            return fmt::format("tags: \"{}\" can only have letters and numbers, up to 25 (no spaces).",
                               base::take_chars(e.tag, 40));
          },
          [](const NestedOverride& e) {
            return fmt::format("per.{}: a platform's own fields can't have their own per-platform fields.", e.platform);
          },
          [](const Empty&) -> std::string {
            return "Fill in at least one of title, category, tags, language, description or thumbnail.";
          },
          [](const PresetName&) -> std::string { return "name: give the preset a name of 1 to 60 characters."; },
          [](const PresetTaken& e) { return fmt::format("A preset called \"{}\" already exists.", e.name); },
      },
      p.problem);
  return text;
}

// Works on its own copy, field by field in a fixed order, and returns at the first problem. A
// field that isn't given is left alone. The overrides aren't looked at, and the problem's platform
// stays empty for the caller to fill in.
std::expected<StreamInfo, StreamInfoProblem> normalize_stream_info_fields(StreamInfo info) {
  const auto fail = [](auto problem) { return std::unexpected(StreamInfoProblem{std::move(problem), {}}); };
  if (info.title) {
    std::string t;
    // Control characters become spaces rather than vanish, so a line break between two words keeps
    // them apart. Trimming comes afterwards, so a title made only of them counts as empty.
    for (char32_t c : base::Utf8Chars{*info.title}) base::append_utf8(t, is_control(c) ? U' ' : c);
    t = trimmed(t);
    if (t.empty()) return fail(stream_info_problem::Field::EmptyTitle);
    if (base::count_chars(t) > 140) return fail(stream_info_problem::Field::LongTitle);
    info.title = std::move(t);
  }
  if (info.category) {
    // A reference into info, so the trimmed name is stored without being assigned back.
    Category& c = *info.category;
    c.name = trimmed(c.name);
    std::size_t chars = base::count_chars(c.name);
    if (chars == 0 || chars > 100) return fail(stream_info_problem::Field::Category);
    for (const auto* id : {&c.ids.twitch, &c.ids.youtube, &c.ids.kick}) {
      // An id that isn't set is fine, but one that is set and empty fails below.
      if (!*id) continue;
      const std::string& v = **id;
      if (v.empty() || v.size() > 40 || !std::all_of(v.begin(), v.end(), id_char)) {
        return fail(stream_info_problem::Field::CategoryId);
      }
    }
  }
  if (info.tags) {
    std::vector<std::string> clean;
    // Lowercase copies used only to find duplicates; clean keeps the spelling of the first one.
    // "#Cozy" followed by "cozy" leaves just "Cozy".
    std::vector<std::string> folded;
    for (const auto& raw : *info.tags) {
      // A view into the caller's tag list, so that list may be replaced only after the loop.
      std::string_view t = base::trim(raw);
      while (!t.empty() && t.front() == '#') t.remove_prefix(1);
      // A blank tag or a lone # is dropped without a problem.
      if (t.empty()) continue;
      bool letters_only = true;
      for (char32_t c : base::Utf8Chars{t}) letters_only = letters_only && base::is_alphanumeric(c);
      if (!letters_only || base::count_chars(t) > 25) {
        return fail(stream_info_problem::BadTag{std::string(t)});
      }
      std::string key = base::to_lower(t);
      if (std::find(folded.begin(), folded.end(), key) != folded.end()) continue;
      folded.push_back(std::move(key));
      clean.emplace_back(t);
    }
    // Counted after blanks and duplicates are gone: 12 entries of which two are repeats still
    // pass.
    if (clean.size() > 10) return fail(stream_info_problem::Field::TooManyTags);
    info.tags = std::move(clean);
  }
  if (info.language) {
    std::string l = base::to_lower(base::trim(*info.language));
    // Checks the shape only, so any two letters from a to z pass; "other" is the one longer value
    // accepted.
    bool two_letters = l.size() == 2 && l[0] >= 'a' && l[0] <= 'z' && l[1] >= 'a' && l[1] <= 'z';
    if (l != "other" && !two_letters) return fail(stream_info_problem::Field::Language);
    info.language = std::move(l);
  }
  if (info.description) {
    std::string d;
    for (char32_t c : base::Utf8Chars{*info.description}) {
      // Unlike in the title, control characters are removed here and line breaks kept, so a
      // carriage return before a newline disappears.
      if (!is_control(c) || c == U'\n') base::append_utf8(d, c);
    }
    d = trimmed(d);
    // There is no check for an empty text: a blank description is accepted and stored as an empty
    // one.
    if (base::count_chars(d) > 5000) return fail(stream_info_problem::Field::LongDescription);
    if (d.find_first_of("<>") != std::string::npos) {
      return fail(stream_info_problem::Field::AngleBrackets);
    }
    info.description = std::move(d);
  }
  if (info.thumbnail) {
    std::string t = trimmed(*info.thumbnail);
    // The length is in bytes, which equals characters here because only ASCII letters, digits,
    // hyphens and underscores pass.
    bool ok = !t.empty() && t.size() <= 64 &&
              std::all_of(t.begin(), t.end(), [](char c) { return id_char(c) || c == '_'; });
    if (!ok) return fail(stream_info_problem::Field::Thumbnail);
    info.thumbnail = std::move(t);
  }
  return info;
}

// Cleans the overrides first, then the shared fields, so a problem in an override is told before
// one in the shared fields. They are moved out of info at the start and put back at the end,
// because the normalizing step handles only one flat set of fields.
std::expected<StreamInfo, StreamInfoProblem> validate_stream_info(StreamInfo info) {
  PerPlatform per = std::move(info.per);
  info.per = {};
  struct Slot {
    std::string_view key;
    json::Box<StreamInfo>* box;
  };
  for (Slot slot : {Slot{"twitch", &per.twitch}, Slot{"youtube", &per.youtube}, Slot{"kick", &per.kick}}) {
    if (!*slot.box) continue;
    StreamInfo& o = **slot.box;
    // Overrides go one level deep. This check comes before the one for empty overrides, so an
    // override holding nothing but further overrides is refused instead of dropped.
    if (any_override(o.per)) {
      return std::unexpected(StreamInfoProblem{stream_info_problem::NestedOverride{slot.key}, {}});
    }
    if (!any_field(o)) {
      // An override without any field is removed, so it can't count as content in the check for
      // empty details below.
      slot.box->reset();
      continue;
    }
    auto clean = normalize_stream_info_fields(std::move(o));
    // Adds the platform that the normalizing step doesn't know.
    if (!clean) return std::unexpected(StreamInfoProblem{std::move(clean.error().problem), slot.key});
    *slot.box = std::move(*clean);
  }
  CORVALITH_TRY(auto top, normalize_stream_info_fields(std::move(info)));
  // Overrides alone are enough: details with only a Kick title are accepted.
  if (!any_field(top) && !any_override(per)) {
    return std::unexpected(StreamInfoProblem{stream_info_problem::Empty{}, {}});
  }
  top.per = std::move(per);
  return top;
}

// Starts from a copy of the shared fields and replaces those the platform's override gives. A
// field is replaced whole, so override tags aren't joined with the shared ones, and an empty
// override list clears them. The result carries no overrides of its own.
StreamInfo stream_info_for_platform(const StreamInfo& info, Platform platform) {
  StreamInfo out = info;
  out.per = {};
  const json::Box<StreamInfo>* over = nullptr;
  switch (platform) {
    case Platform::Twitch: over = &info.per.twitch; break;
    case Platform::Youtube: over = &info.per.youtube; break;
    case Platform::Kick: over = &info.per.kick; break;
    // Any other platform gets the shared fields unchanged.
    default: break;
  }
  if (!over || !*over) return out;
  const StreamInfo& o = **over;
  if (o.title) out.title = o.title;
  if (o.category) out.category = o.category;
  if (o.tags) out.tags = o.tags;
  if (o.language) out.language = o.language;
  if (o.description) out.description = o.description;
  if (o.thumbnail) out.thumbnail = o.thumbnail;
  return out;
}

// Checks the name first, then its uniqueness among the stored presets, then the details. It only
// reads the stored presets; saving the returned one is up to the caller.
std::expected<Preset, StreamInfoProblem> validate_stream_info_preset(Preset preset, std::span<const Preset> stored) {
  preset.name = trimmed(preset.name);
  std::size_t chars = base::count_chars(preset.name);
  if (chars < 1 || chars > 60) return std::unexpected(StreamInfoProblem{stream_info_problem::PresetName{}, {}});
  for (const auto& other : stored) {
    // A preset being edited is found in the stored list under its own id and mustn't clash with
    // itself.
    if (other.id == preset.id) continue;
    // Only ASCII letters are compared without case, so names that differ in the case of an
    // accented letter count as different.
    if (base::eq_ignore_ascii_case(other.name, preset.name)) {
      return std::unexpected(StreamInfoProblem{stream_info_problem::PresetTaken{preset.name}, {}});
    }
  }
  CORVALITH_TRY(preset.info, validate_stream_info(std::move(preset.info)));
  return preset;
}

// The newest entry stands first, so cutting the list to its limit drops the oldest.
void push_stream_info_history(std::vector<HistoryEntry>& history, HistoryEntry entry) {
  history.insert(history.begin(), std::move(entry));
  if (history.size() > kStreamInfoHistory) history.resize(kStreamInfoHistory);
}

void set_category_id(CategoryIds& ids, Platform platform, std::string id) {
  switch (platform) {
    case Platform::Twitch: ids.twitch = std::move(id); break;
    case Platform::Youtube: ids.youtube = std::move(id); break;
    case Platform::Kick: ids.kick = std::move(id); break;
    // An id for any other platform is discarded and the ids stay as they were.
    default: break;
  }
}

// Looks for the words anywhere in the lowercased name and returns at the first group that matches,
// so the order of the groups decides: "Talk Music" gives 22, not 10. A name without any of the
// words, even an empty one, gets 20.
std::string youtube_category_for(std::string_view name) {
  std::string low = base::to_lower(name);
  auto has = [&](std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return low.find(w) != std::string::npos; });
  };
  if (has({"just chatting", "talk", "irl"})) return "22";
  if (has({"music"})) return "10";
  if (has({"art", "makers", "craft"})) return "26";
  if (has({"science", "technology", "software"})) return "28";
  return "20";
}

}  // namespace corvalith::core
