/*
 * Turns a parsed scene-collection document into the engine's graph of sources, scenes and notes.
 * One Reading carries the state through the whole read: names of scenes and groups are gathered
 * first, then source entries and global audio slots fill the graph and a name table, while aliases
 * and sidechain requests are queued. Those queues are settled after the last source is in, because
 * either may name a source that comes later. Scenes follow, since their items look names up in the
 * finished table, and are sorted at the end. Two further functions produce the document from text
 * or from a file.
 */
#include "ziroraraz/graph/scene_collection.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "ziroraraz/file_reading.hpp"
#include "ziroraraz/graph/document_readers.hpp"
#include "ziroraraz/graph/filters/picture_filter.hpp"
#include "ziroraraz/graph/item_transform.hpp"
#include "ziroraraz/graph/settings_read.hpp"
#include "ziroraraz/graph/sound/audio_filter_settings.hpp"
#include "ziroraraz/graph/sound/compressor_settings.hpp"
#include "ziroraraz/graph/sound/sidechain.hpp"
#include "ziroraraz/graph/sound/source_order.hpp"
#include "ziroraraz/graph/source_content.hpp"

namespace corvalith::ziroraraz {
namespace {

const Value kNull;

// What a scene item gets when it names a source: the source's id and the picture filters to put on
// the item. A resolved alias gets an entry of its own with the id of the source it shows, so
// several names can lead to one id.
struct TableEntry {
  std::string name;
  std::vector<Effect> filters;
  SourceId id = 0;
};

// A name that stands for another one: a clone, or a further entry for a camera already read. It
// waits here until resolve_aliases finds what it leads to.
struct Alias {
  std::string name;
  std::string target;
  bool with_filters = true;
  std::vector<Effect> filters;
};

// An alias whose chain ended at a scene or group. Those have no source id, so it can't go in the
// name table and read_scenes searches these separately.
struct SceneClone {
  std::string name;
  std::string scene;
  std::vector<Effect> filters;
};

struct Group {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Working state of one read, filled in place by the functions below. It holds the services by
// reference, so it must not outlive the caller's object.
struct Reading {
  const GraphReadServices& services;
  std::uint32_t cw;
  std::uint32_t ch;
  EngineGraph graph;
  // Starts at 1 because 0 means no source: an item that shows a scene has source 0, and a
  // sidechain key of 0 ducks to nothing.
  SourceId next_id = 1;
  std::vector<TableEntry> table;
  std::vector<Alias> aliases;
  std::vector<std::pair<std::string, std::string>> devices;      // device key, first source's name
  std::vector<std::pair<SourceId, std::string>> sidechain_requests;  // provisional key, name
  std::vector<std::pair<SourceId, std::string>> uuids;
  std::vector<std::string> scene_names;
  std::map<std::string, std::size_t, std::less<>> table_index;  // name → first table entry
  std::set<std::string, std::less<>> scene_name_set;
  std::vector<Group> groups;
  std::vector<std::string> hidden_apps;
};

// emplace leaves an existing name alone, so with duplicate names the first entry is the one found
// later. The index is taken before push_back, when size() is still the position the new entry will
// get.
void add_table_entry(Reading& r, TableEntry entry) {
  r.table_index.emplace(entry.name, r.table.size());
  r.table.push_back(std::move(entry));
}

// The pointer leads into the table, so it is good only until the next add_table_entry, which may
// reallocate.
const TableEntry* table_entry(const Reading& r, std::string_view name) {
  const auto it = r.table_index.find(name);
  return it == r.table_index.end() ? nullptr : &r.table[it->second];
}

bool is_scene_name(const Reading& r, std::string_view name) { return r.scene_name_set.contains(name); }

// Returns a reference into the document, or to the shared null when there are no settings, so
// callers can hold on to it for as long as the document lives.
const Value& settings_of(const Value& entry) {
  const auto* s = member(entry, "settings");
  return s != nullptr ? *s : kNull;
}

// Keeps the low 32 bits, so 4294967596 becomes 300; a missing or unusable value gives 0.
std::uint32_t group_side(const Value& settings, std::string_view key) {
  const auto v = setting_unsigned(settings, key);
  return v ? static_cast<std::uint32_t>(*v & 0xFFFFFFFFULL) : 0U;
}

// Of the strong removals only the first stays, with the largest strength; with any
// strong removal no light one stays; else only the first light one.
void apply_noise_rule(std::vector<AudioEffect>& chain) {
  // Two passes are needed: the first strong removal takes the largest strength, which may belong
  // to a later one, so it must be known before anything is copied.
  std::uint32_t strongest = 0;
  // A flag of its own, because a strong removal of strength 0 must still push out the light ones.
  bool any_strong = false;
  for (const auto& e : chain) {
    if (const auto* s = std::get_if<audio_effect::StrongNoiseRemoval>(&e)) {
      any_strong = true;
      strongest = std::max(strongest, s->strength);
    }
  }
  std::vector<AudioEffect> out;
  bool kept_strong = false;
  bool kept_light = false;
  for (auto& e : chain) {
    if (std::holds_alternative<audio_effect::StrongNoiseRemoval>(e)) {
      if (kept_strong) continue;
      kept_strong = true;
      out.emplace_back(audio_effect::StrongNoiseRemoval{strongest});
      continue;
    }
    if (std::holds_alternative<audio_effect::LightNoiseRemoval>(e)) {
      if (any_strong || kept_light) continue;
      kept_light = true;
    }
    out.push_back(std::move(e));
  }
  chain = std::move(out);
}

// Reads an entry's sound members, each with a fallback: a missing volume is 1.0, a missing balance
// 0.5, a missing sync 0, and a missing mixers value sets the lowest bit alone.
SourceAudio read_sound_settings(const Value& e) {
  SourceAudio a;
  a.mono = (setting_unsigned(e, "flags").value_or(0) & 2U) != 0;
  a.volume = setting_number(e, "volume", 1.0F);
  a.muted = setting_bool_or(e, "muted", false);
  a.balance = setting_number(e, "balance", 0.5F);
  a.sync_ns = setting_integer(e, "sync").value_or(0);
  // Keeps the low eight bits: 259 is 0x103 and becomes 3.
  a.mixers = static_cast<std::uint8_t>(setting_unsigned(e, "mixers").value_or(1) & 0xFF);
  switch (setting_unsigned(e, "monitoring_type").value_or(0)) {
    case 1: a.monitoring = Monitoring::MonitorOnly; break;
    case 2: a.monitoring = Monitoring::MonitorAndOutput; break;
    default: a.monitoring = Monitoring::Off; break;
  }
  a.push_to_talk = push_hold_of(e, "push-to-talk");
  a.push_to_mute = push_hold_of(e, "push-to-mute");
  // When the member is absent, not a number or not finite, vertical_volume keeps the value
  // SourceAudio starts with.
  if (const auto* v = member(e, "corvalith_vertical_volume"); v != nullptr && v->is_number()) {
    const double d = v->get<double>();
    if (std::isfinite(d)) a.vertical_volume = static_cast<float>(d);
  }
  a.vertical_muted = setting_bool(e, "corvalith_vertical_muted");
  return a;
}

// Ends in a graph source, a queued alias or a note. Filters are read before it is known which,
// because an alias needs its picture filters too; its audio chain is dropped. An entry that isn't
// an object goes on with an empty kind and name. global_slot marks entries from the document's
// global audio members, which also get the everywhere flags.
void read_source_entry(Reading& r, const Value& entry, bool global_slot) {
  const auto kind = entry.is_object() ? kind_of(entry) : std::string();
  const auto name = entry.is_object() ? setting_text_or_empty(entry, "name") : std::string();
  if (kind == "scene" || kind == "group") return;
  const Value& settings = settings_of(entry);

  std::vector<Effect> picture_filters;
  std::vector<AudioEffect> chain;
  if (const auto* filters = member(entry, "filters"); filters != nullptr && filters->is_array()) {
    for (const auto& f : *filters) {
      // Can add companion sources to the graph and take ids from next_id for them, so next_id may
      // have moved on by the time this entry's own source gets its id.
      if (read_picture_filter(f, name, r.next_id, picture_filters, r.graph, r.services)) continue;
      const auto fkind = kind_of(f);
      const Value& fs = settings_of(f);
      if (fkind == "corvalith_vst") {
        const auto fname = setting_text(f, "name").value_or(fkind);
        if (r.services.vsts_disabled) {
          r.graph.notes.push_back(fmt::format("{}: the VST plugin \"{}\" (disabled in Safe Mode)", name, fname));
          continue;
        }
        // The reader is an optional service. Without one, or when it returns nothing, the plugin
        // is left out with a note.
        auto vst = r.services.read_vst_effect ? r.services.read_vst_effect(name, fname, fs) : std::nullopt;
        if (vst) {
          chain.push_back(std::move(*vst));
        } else {
          r.graph.notes.push_back(fmt::format("{}: the VST plugin \"{}\" (none picked)", name, fname));
        }
        continue;
      }
      if (fkind == "compressor_filter") {
        if (auto side = sidechain_source_of(fs)) {
          // The named source may not have been read yet, so the compressor gets a provisional key
          // that resolve_sidechains swaps for the real id. Counting down from the largest value
          // (all ones first, then one less) keeps these keys apart from real ids, which count up
          // from 1.
          const SourceId key = ~static_cast<SourceId>(r.sidechain_requests.size());
          r.sidechain_requests.emplace_back(key, *side);
          chain.push_back(read_compressor_settings(fs, key));
          continue;
        }
      }
      // A compressor with no sidechain source falls through to here. A noise filter that gives no
      // effect is left out without a note.
      if (auto effect = read_audio_filter(fkind, fs)) {
        chain.push_back(std::move(*effect));
      } else if (!is_noise_filter_id(fkind)) {
        r.graph.notes.push_back(fmt::format("{}: the filter {}", name, fkind));
      }
    }
  }
  apply_noise_rule(chain);

  const auto device_key = camera_device_key(kind, settings);
  // The first entry read for a device becomes the source and later ones turn into aliases of it.
  // They are queued with filters off, so they keep their own picture filters and don't take over
  // those of the first.
  if (device_key) {
    for (const auto& [key, first] : r.devices) {
      if (key == *device_key) {
        r.aliases.push_back({name, first, false, std::move(picture_filters)});
        return;
      }
    }
  }
  if (kind == "source-clone" || kind == "corvalith_clone") {
    r.aliases.push_back({name, setting_text_or_empty(settings, "clone"),
                         setting_bool_or(settings, "filters", true), std::move(picture_filters)});
    return;
  }

  // On failure the error serves as the text of the note, after the entry's name.
  auto read = read_source_content(kind, settings, r.cw, r.ch, r.hidden_apps, r.services);
  ReadContent content;
  if (read) {
    content = std::move(*read);
  } else {
    const auto& why = read.error();
    std::optional<SourceSpec> existing;
    // Depends on the wording of the message from read_source_content: if its ending changes there,
    // this fallback is no longer tried. It lets a capture with no app picked take the content the
    // service gives for that name.
    if (why.ends_with("no app picked") && r.services.existing_source_content) {
      existing = r.services.existing_source_content(name);
    }
    if (!existing) {
      r.graph.notes.push_back(fmt::format("{}: {}", name, why));
      return;
    }
    // Has to be asked before the next line moves the spec away.
    content.has_sound = spec_has_sound(*existing);
    content.content = std::move(*existing);
  }
  // Registered only now that there is content, so a camera that couldn't be read never becomes the
  // target of later aliases.
  if (device_key) r.devices.emplace_back(*device_key, name);

  GraphSource g;
  g.content = std::move(content.content);
  g.name = name;
  g.audio_effects = std::move(chain);
  g.id = r.next_id;
  // A source without sound keeps audio unset whatever its entry holds, and its uuid isn't
  // recorded, so no sidechain can resolve to it.
  if (content.has_sound) {
    g.audio = entry.is_object() ? read_sound_settings(entry) : SourceAudio{};
    if (auto uuid = setting_text(entry, "uuid"); uuid && !uuid->empty()) r.uuids.emplace_back(g.id, *uuid);
  }
  if (global_slot) {
    const auto flags = read_everywhere_flags(entry);
    g.everywhere_main = flags.main;
    g.everywhere_vertical = flags.vertical;
  }
  // The picture filters go into the table and not onto the source: each item that shows the source
  // copies them from there.
  add_table_entry(r, {name, picture_filters, g.id});
  r.graph.sources.push_back(std::move(g));
  ++r.next_id;
}

// Swaps provisional keys for source ids in one pass over the audio chains, then breaks the loops
// those links form. A sidechain compressor whose source can't be used is removed with a note,
// while one in a loop stays and loses its key. On a source without sound it is removed silently.
void resolve_sidechains(Reading& r) {
  if (r.sidechain_requests.empty()) return;
  std::vector<std::pair<SourceId, std::string>> sound;
  for (const auto& s : r.graph.sources) {
    if (s.audio) sound.emplace_back(s.id, s.name);
  }
  std::vector<SidechainLink> links;
  // Two compressors on one source can report the same pair, which is then listed once.
  auto add_broken = [&](const std::string& a, const std::string& b) {
    SidechainLoop loop{a, b};
    if (std::find(r.graph.broken_sidechains.begin(), r.graph.broken_sidechains.end(), loop) ==
        r.graph.broken_sidechains.end()) {
      r.graph.broken_sidechains.push_back(std::move(loop));
    }
  };
  for (auto& source : r.graph.sources) {
    std::vector<AudioEffect> kept;
    for (auto& e : source.audio_effects) {
      auto* keyed = std::get_if<audio_effect::KeyedCompressor>(&e);
      const auto request = keyed == nullptr ? r.sidechain_requests.end()
                                            : std::find_if(r.sidechain_requests.begin(), r.sidechain_requests.end(),
                                                           [&](const auto& q) { return q.first == keyed->key; });
      if (request == r.sidechain_requests.end()) {
        kept.push_back(std::move(e));
        continue;
      }
      if (!source.audio) continue;
      const auto& wanted = request->second;
      std::optional<SourceId> found;
      // An exact name wins over a uuid, and among equal names the first source with sound wins.
      for (const auto& [id, n] : sound) {
        if (n == wanted) {
          found = id;
          break;
        }
      }
      if (!found) {
        for (const auto& [id, uuid] : r.uuids) {
          if (base::eq_ignore_ascii_case(uuid, wanted)) {
            found = id;
            break;
          }
        }
      }
      if (!found) {
        r.graph.notes.push_back(fmt::format("{}: sidechain source \"{}\" not found", source.name, wanted));
        continue;
      }
      if (*found == source.id) {
        r.graph.notes.push_back(fmt::format("{}: sidechain compressor can't duck itself", source.name));
        add_broken(source.name, source.name);
        continue;
      }
      keyed->key = *found;
      links.emplace_back(source.id, *found);
      kept.push_back(std::move(e));
    }
    source.audio_effects = std::move(kept);
  }
  if (links.empty()) return;
  std::vector<std::uint64_t> nodes;
  for (const auto& [id, n] : sound) nodes.push_back(id);
  std::sort(nodes.begin(), nodes.end());
  auto name_of = [&](SourceId id) -> const std::string* {
    for (const auto& [sid, n] : sound) {
      if (sid == id) return &n;
    }
    return nullptr;
  };
  // If A (id 1) is keyed by B (id 2) and B by A, the reported link is B's: its key becomes 0 and
  // A's stays 2.
  for (const auto& [dep, key] : order_sources(nodes, links).broken) {
    const auto* a = name_of(dep);
    const auto* b = name_of(key);
    if (a != nullptr && b != nullptr) {
      r.graph.notes.push_back(fmt::format("{}: sidechain loop with \"{}\" was broken", *a, *b));
      add_broken(*a, *b);
    }
    for (auto& source : r.graph.sources) {
      if (source.id != dep) continue;
      for (auto& e : source.audio_effects) {
        if (auto* k = std::get_if<audio_effect::KeyedCompressor>(&e); k != nullptr && k->key == key) k->key = 0;
      }
    }
  }
}

// Follows each alias until it reaches a source, which gives it a table entry, or a scene, which
// gives a SceneClone; otherwise a note says why it failed. Filters run from the target outwards,
// the alias's own last: C with filter 1, B with 2 showing C, and A with 3 showing B give A the
// filters 1, 2, 3.
std::vector<SceneClone> resolve_aliases(Reading& r) {
  std::vector<SceneClone> clones;
  // Stops a chain that enters a loop the alias isn't part of: with P and Q showing each other, R
  // showing P never comes back to R.
  constexpr int kMostSteps = 8;
  for (const auto& alias : r.aliases) {
    std::string target = alias.target;
    std::vector<Effect> carried;
    bool with_filters = alias.with_filters;
    int steps = 0;
    std::optional<std::string> failure;
    while (true) {
      if (target.empty()) {
        failure = "Source Clone has no source picked";
        break;
      }
      // Also caught after some hops: P showing Q, which shows P, comes back to its own name.
      if (target == alias.name) {
        failure = "Source Clone can't show itself";
        break;
      }
      const auto* entry = table_entry(r, target);
      if (entry != nullptr) {
        std::vector<Effect> filters;
        if (with_filters) filters = entry->filters;
        filters.insert(filters.end(), carried.begin(), carried.end());
        filters.insert(filters.end(), alias.filters.begin(), alias.filters.end());
        // Copied out because adding to the table can move the entry this pointer leads to.
        const auto id = entry->id;
        add_table_entry(r, {alias.name, std::move(filters), id});
        break;
      }
      if (is_scene_name(r, target)) {
        std::vector<Effect> filters = carried;
        filters.insert(filters.end(), alias.filters.begin(), alias.filters.end());
        clones.push_back({alias.name, target, std::move(filters)});
        break;
      }
      const auto other =
          std::find_if(r.aliases.begin(), r.aliases.end(), [&](const auto& a) { return a.name == target; });
      if (other != r.aliases.end()) {
        ++steps;
        // The nearer an alias is to the source, the earlier its filters apply, so these go in
        // front of the ones collected so far.
        std::vector<Effect> next = other->filters;
        next.insert(next.end(), carried.begin(), carried.end());
        carried = std::move(next);
        with_filters = with_filters && other->with_filters;
        target = other->target;
        if (steps >= kMostSteps) {
          failure = "Source Clone goes round in a circle";
          break;
        }
        continue;
      }
      failure = fmt::format("Source Clone shows \"{}\", which isn't there", target);
      break;
    }
    if (failure) r.graph.notes.push_back(fmt::format("{}: {}", alias.name, *failure));
  }
  return clones;
}

// An item's name is looked up in the table, then among the scene clones, then among the scene
// names, so a source wins over a scene of the same name. An item found in none of them is dropped
// without a note.
void read_scenes(Reading& r, const Value& sources, const std::vector<SceneClone>& clones) {
  if (!sources.is_array()) return;
  for (const auto& entry : sources) {
    const auto id = setting_text(entry, "id");
    if (!id || (*id != "scene" && *id != "group")) continue;
    GraphScene scene;
    scene.name = setting_text_or_empty(entry, "name");
    const bool is_group =
        std::any_of(r.groups.begin(), r.groups.end(), [&](const Group& g) { return g.name == scene.name; });
    const auto* items = member(settings_of(entry), "items");
    if (items != nullptr && items->is_array()) {
      for (const auto& element : *items) {
        if (setting_bool(element, "group_item_backup") == std::optional<bool>(true)) continue;
        const auto item_name = setting_text_or_empty(element, "name");
        GraphItem item;
        const auto* t = table_entry(r, item_name);
        const auto c = t != nullptr ? clones.end()
                                    : std::find_if(clones.begin(), clones.end(),
                                                   [&](const auto& e) { return e.name == item_name; });
        if (t != nullptr) {
          item.source = t->id;
          item.filters = t->filters;
        } else if (c != clones.end()) {
          item.scene = c->scene;
          item.filters = c->filters;
        } else if (is_scene_name(r, item_name)) {
          // Scenes are referred to by name, so an item can show a scene that comes later in the
          // document.
          item.scene = item_name;
          const auto g = std::find_if(r.groups.begin(), r.groups.end(), [&](const Group& x) { return x.name == item_name; });
          if (g != r.groups.end()) {
            item.group = true;
            item.group_width = g->width;
            item.group_height = g->height;
          }
        } else {
          continue;
        }
        item.transform = parse_item_transform(element);
        item.visible = setting_bool_or(element, "visible", true);
        item.id = setting_integer(element, "id").value_or(0);
        const auto show = setting_text_or_empty(element, "corvalith_show");
        item.show = show == "stream" ? ShowOn::StreamOnly : show == "recording" ? ShowOn::RecordingOnly : ShowOn::Both;
        // An item's own filters replace those copied from the table. An empty array counts too and
        // leaves the item with none.
        if (const auto* own = member(element, "corvalith_filters"); own != nullptr && own->is_array()) {
          item.own_filters = true;
          item.filters.clear();
          // Stands for the item in notes, such as A#4 for item 4 of scene A.
          const auto label = fmt::format("{}#{}", scene.name, item.id);
          for (const auto& f : *own) {
            if (read_picture_filter(f, label, r.next_id, item.filters, r.graph, r.services)) continue;
            const auto fkind = kind_of(f);
            // An audio filter is passed over without a note here, as this loop collects picture
            // filters.
            if (!is_audio_filter_id(fkind)) r.graph.notes.push_back(fmt::format("{}: the filter {}", label, fkind));
          }
        }
        const auto scale = setting_text_or_empty(element, "scale_filter");
        item.scale_filter = scale == "point"      ? ScaleFilter::Point
                            : scale == "bilinear" ? ScaleFilter::Bilinear
                            : scale == "bicubic"  ? ScaleFilter::Bicubic
                            : scale == "lanczos"  ? ScaleFilter::Lanczos
                            : scale == "area"     ? ScaleFilter::Area
                                                  : ScaleFilter::None;
        const auto blend = setting_text_or_empty(element, "blend_type");
        item.blend = blend == "additive"   ? BlendMode::Additive
                     : blend == "subtract" ? BlendMode::Subtract
                     : blend == "screen"   ? BlendMode::Screen
                     : blend == "multiply" ? BlendMode::Multiply
                     : blend == "lighten"  ? BlendMode::Lighten
                     : blend == "darken"   ? BlendMode::Darken
                                           : BlendMode::Normal;
        scene.items.push_back(std::move(item));
      }
    }
    if (is_group) r.graph.group_names.push_back(scene.name);
    r.graph.scenes.push_back(std::move(scene));
  }
}

// Ranks each scene by its place in scene_order. Unlisted names share the rank order.size(), which
// puts them last, and the stable sort keeps them in document order: with B and A listed, the
// scenes A, C, G, B become B, A, C, G.
void sort_scenes(Reading& r, const Value& doc) {
  if (r.graph.scenes.size() <= 1) return;
  std::vector<std::string> order;
  if (const auto* so = member(doc, "scene_order"); so != nullptr && so->is_array()) {
    for (const auto& e : *so) {
      if (auto n = setting_text(e, "name")) order.push_back(*n);
    }
  }
  auto rank = [&](const GraphScene& s) {
    const auto it = std::find(order.begin(), order.end(), s.name);
    return static_cast<std::size_t>(it - order.begin());
  };
  std::stable_sort(r.graph.scenes.begin(), r.graph.scenes.end(),
                   [&](const GraphScene& a, const GraphScene& b) { return rank(a) < rank(b); });
}

}  // namespace

EngineGraph read_obs_scene_collection(const json::Value& doc, std::uint32_t cw, std::uint32_t ch,
                                      const GraphReadServices& services) {
  // The values are positional and must match the field order of Reading; the 1 is next_id.
  Reading r{services, cw, ch, {}, 1, {}, {}, {}, {}, {}, {}, {}, {}};
  r.graph.program_scene = setting_text(doc, "current_program_scene");
  const Value* sources_ptr = member(doc, "sources");
  // Static, so the reference bound below stays valid. Without a usable sources array the global
  // slots are still read.
  static const Value kNoSources = Value::array();
  const Value& sources = sources_ptr != nullptr && sources_ptr->is_array() ? *sources_ptr : kNoSources;
  for (const auto& e : sources) {
    const auto id = kind_of(e);
    if (auto name = setting_text(e, "name"); name && (setting_text(e, "id") == std::optional<std::string>("scene") ||
                                                      setting_text(e, "id") == std::optional<std::string>("group"))) {
      r.scene_names.push_back(*name);
      r.scene_name_set.insert(*name);
    }
    // A group with no settings member gets no entry, and read_scenes then treats it as a plain
    // scene.
    if (setting_text(e, "id") == std::optional<std::string>("group") && member(e, "settings") != nullptr) {
      if (auto name = setting_text(e, "name")) {
        const auto& st = settings_of(e);
        r.groups.push_back({*name, group_side(st, "cx"), group_side(st, "cy")});
      }
    }
    (void)id;
  }
  // Must be filled before the first source is read, since read_source_entry hands the list on.
  r.hidden_apps = hidden_app_list(doc);

  for (const auto& e : sources) read_source_entry(r, e, false);
  // Read after the array, so new sources from these slots get ids after the listed ones.
  for (auto slot : kGlobalAudioSlots) {
    if (const auto* v = member(doc, slot)) read_source_entry(r, *v, true);
  }

  // Notes come out in the order of these steps: sources, sidechains, aliases, scenes.
  resolve_sidechains(r);
  const auto clones = resolve_aliases(r);
  read_scenes(r, sources, clones);

  if (auto top = setting_text(doc, "corvalith_top_layer")) {
    const bool is_scene = std::any_of(r.graph.scenes.begin(), r.graph.scenes.end(),
                                      [&](const GraphScene& s) { return s.name == *top; });
    const bool is_group = std::find(r.graph.group_names.begin(), r.graph.group_names.end(), *top) !=
                          r.graph.group_names.end();
    if (is_scene && !is_group) r.graph.top_layer_scene = *top;
  }
  sort_scenes(r, doc);
  // The graph is a member of a local and wouldn't be moved out by a plain return.
  return std::move(r.graph);
}

std::expected<json::Value, std::string> parse_scene_document(std::string_view text) {
  auto value = json::parse_value(text);
  if (!value) return std::unexpected("the scene collection isn't readable JSON: " + json::to_text(value.error()));
  if (!value->is_object()) return std::unexpected(std::string("the scene collection isn't a JSON object"));
  return std::move(*value);
}

// The path appears in the message only when the file can't be read; parse errors come back as
// parse_scene_document words them.
std::expected<json::Value, std::string> read_scene_document_file(const std::filesystem::path& path) {
  auto text = read_whole_file(path, kSceneDocumentLimit);
  if (!text) return std::unexpected("the scene collection " + path.string() + " can't be read (" + text.error() + ")");
  return parse_scene_document(*text);
}

}  // namespace corvalith::ziroraraz
