/*
 * Finds loops of keyed compressors by numbering the document's named sources, turning the key of
 * each compressor filter that is not disabled into a link between two numbers, and passing the
 * links to order_sources. The links cut there are turned back into names. Two smaller readers work
 * on a single source: one asks read_source_content whether it gives sound, the other reads a push
 * switch with its hold time.
 */
#include "ziroraraz/graph/sound/sidechain.hpp"

#include "base/text/ascii.hpp"
#include "ziroraraz/graph/settings_read.hpp"
#include "ziroraraz/graph/sound/audio_filter_settings.hpp"
#include "ziroraraz/graph/sound/source_order.hpp"
#include "ziroraraz/graph/source_content.hpp"

namespace corvalith::ziroraraz {

std::vector<SidechainLoop> find_sidechain_cycles(const json::Value& doc) {
  std::vector<SidechainLoop> out;
  if (!doc.is_object()) return out;
  std::vector<const Value*> entries;
  if (const auto* s = member(doc, "sources"); s != nullptr && s->is_array()) {
    for (const auto& e : *s) entries.push_back(&e);
  }
  // Global slots follow the listed sources and so get the higher numbers, which matters because a
  // loop is cut at its highest-numbered member.
  for (auto slot : kGlobalAudioSlots) {
    if (const auto* v = member(doc, slot)) entries.push_back(v);
  }
  struct Numbered {
    std::string name;
    std::optional<std::string> uuid;
    std::vector<std::string> keys;
  };
  std::vector<Numbered> sources;
  for (const auto* e : entries) {
    if (!e->is_object()) continue;
    const auto kind = kind_of(*e);
    if (kind == "scene" || kind == "group") continue;
    const auto name = setting_text(*e, "name");
    if (!name) continue;
    Numbered n{*name, setting_text(*e, "uuid"), {}};
    if (const auto* filters = member(*e, "filters"); filters != nullptr && filters->is_array()) {
      for (const auto& f : *filters) {
        // Only an explicit false drops the filter; one without the switch counts as on.
        if (setting_bool(f, "enabled") == std::optional<bool>(false)) continue;
        if (kind_of(f) != "compressor_filter") continue;
        static const Value kNull;
        const auto* st = member(f, "settings");
        if (auto key = sidechain_source_of(st != nullptr ? *st : kNull)) n.keys.push_back(*key);
      }
    }
    sources.push_back(std::move(n));
  }
  // A name match anywhere in the list wins over a uuid match, and the first of several equal names
  // is taken. Numbers start at 1, hence the i + 1 here and the - 1 when names are looked up below.
  auto resolve = [&](const std::string& key) -> std::optional<std::uint64_t> {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i].name == key) return i + 1;
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i].uuid && base::eq_ignore_ascii_case(*sources[i].uuid, key)) return i + 1;
    }
    return std::nullopt;
  };
  std::vector<SidechainLink> links;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (const auto& k : sources[i].keys) {
      if (auto to = resolve(k)) links.emplace_back(i + 1, *to);
    }
  }
  if (links.empty()) return out;
  std::vector<std::uint64_t> nodes;
  for (std::size_t i = 0; i < sources.size(); ++i) nodes.push_back(i + 1);
  // With A as 1 and B as 2 keyed to each other, the link (2, 1) is cut and reported as the pair B,
  // A.
  for (const auto& [dep, key] : order_sources(nodes, links).broken) {
    out.push_back({sources[dep - 1].name, sources[key - 1].name});
  }
  return out;
}

bool source_has_audio(const json::Value& source, std::uint32_t cw, std::uint32_t ch) {
  static const Value kNull;
  const auto* settings = member(source, "settings");
  auto read = read_source_content(kind_of(source), settings != nullptr ? *settings : kNull, cw, ch, {}, {});
  return !read || read->has_sound;
}

std::optional<std::uint32_t> push_hold_of(const json::Value& source, std::string_view which) {
  if (setting_bool(source, which) != std::optional<bool>(true)) return std::nullopt;
  // On without a delay gives 0, which differs from the nothing returned for off. A delay of 7000
  // is held to 5000.
  const auto delay = setting_unsigned(source, std::string(which) + "-delay");
  return delay ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*delay, 5000)) : 0U;
}

}  // namespace corvalith::ziroraraz
