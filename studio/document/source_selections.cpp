/*
 * Gives four kinds of source, and the groups, each a list of their own in document order. Every
 * function hands select a small test that returns a filled record for a source it wants and
 * nullopt for the others; select does the looping and skips elements that aren't objects.
 */
#include "studio/document/source_selections.hpp"

#include <optional>
#include <string_view>
#include <type_traits>

#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

namespace {

template <class Pick>
auto select(const Value& sources, Pick pick) {
  // The element type comes from what pick returns, without calling it: a pick giving
  // optional<ReplaySource> makes a vector of ReplaySource.
  std::vector<std::decay_t<decltype(*pick(sources))>> out;
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    if (!s.is_object()) continue;
    if (auto picked = pick(s)) out.push_back(std::move(*picked));
  }
  return out;
}

SourceWithSettings with_settings(const Value& s) {
  const Value* settings = member(s, "settings");
  // A source without settings gets a null value, so it is still listed.
  return {std::string(name_of(s)), settings == nullptr ? Value() : *settings};
}

}  // namespace

std::vector<SourceWithSettings> web_page_sources(const Value& sources) {
  return select(sources, [](const Value& s) -> std::optional<SourceWithSettings> {
    const auto kind = kind_of(s);
    if (kind != "corvalith_web" && kind != "browser_source") return std::nullopt;
    return with_settings(s);
  });
}

std::vector<SourceWithSettings> network_media_sources(const Value& sources) {
  return select(sources, [](const Value& s) -> std::optional<SourceWithSettings> {
    if (kind_of(s) != "ffmpeg_source") return std::nullopt;
    const Value* local = member(s, "settings", "is_local_file");
    // Only an explicit false makes a source a network one; when the member is missing or isn't a
    // boolean, the source is left out as if it were local.
    if (local == nullptr || !local->is_boolean() || local->get<bool>()) return std::nullopt;
    return with_settings(s);
  });
}

std::vector<NdiInputSource> ndi_input_sources(const Value& sources) {
  return select(sources, [](const Value& s) -> std::optional<NdiInputSource> {
    if (kind_of(s) != "ndi_source") return std::nullopt;
    const Value* sender = member(s, "settings", "ndi_source_name");
    // The type is tested first because get_ref needs a string; a source with no sender chosen is
    // left out.
    if (sender == nullptr || !sender->is_string() || sender->get_ref<const std::string&>().empty()) return std::nullopt;
    return NdiInputSource{std::string(name_of(s)), sender->get<std::string>()};
  });
}

std::vector<ReplaySource> replay_sources(const Value& sources) {
  return select(sources, [](const Value& s) -> std::optional<ReplaySource> {
    if (kind_of(s) != "corvalith_replay") return std::nullopt;
    const Value* switches = member(s, "settings", "switch");
    // Switching is on unless the setting is a plain false: a missing value, or one such as 0 that
    // isn't a boolean, gives true.
    return ReplaySource{std::string(name_of(s)),
                        switches == nullptr || !switches->is_boolean() || switches->get<bool>()};
  });
}

std::vector<std::string> group_source_names(const Value& sources) {
  return select(sources, [](const Value& s) -> std::optional<std::string> {
    if (kind_of(s) != "group") return std::nullopt;
    return std::string(name_of(s));
  });
}

}  // namespace corvalith::studio
