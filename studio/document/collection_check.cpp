/*
 * Turns the text of a scene collection into a document, or into a sentence saying why it can't be
 * opened. read_collection tests the size, parses, moves the groups, looks for scenes that show
 * each other, and finally logs members of the wrong type. The move has to come before the nesting
 * check, because the graph is built from "sources" alone and would miss groups still kept apart.
 * Warnings come last and refuse nothing.
 */
#include "studio/document/collection_check.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "ziroraraz/graph/scene_collection.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

StageError say(std::string text) { return StageError{std::move(text)}; }

using Graph = std::map<std::string, std::vector<std::string>, std::less<>>;

// The scenes and groups each scene or group shows.
Graph nesting(const Value& document) {
  Graph g;
  const Value* sources = sources_of(document);
  if (sources == nullptr) return g;
  // All container names are gathered before any item is looked at, since an item may name a scene
  // that comes later in the list.
  std::set<std::string, std::less<>> containers;
  for (const auto& s : *sources) {
    if (is_scene_or_group(s)) containers.emplace(name_of(s));
  }
  for (const auto& s : *sources) {
    if (!is_scene_or_group(s)) continue;
    // Indexing makes the entry even for a scene without items, so every container is a starting
    // point for the check. Sources that share a name share one entry, with the items of both.
    auto& shown = g[std::string(name_of(s))];
    if (const Value* items = items_of(s)) {
      for (const auto& item : *items) {
        // Items that show plain sources are left out: those show nothing further and can't be part
        // of a cycle.
        if (containers.contains(name_of(item))) shown.emplace_back(name_of(item));
      }
    }
  }
  return g;
}

// New has to stay first: looking up an unmarked name in the map creates it with the value zero,
// which is New.
enum class Mark : std::uint8_t { New, Open, Done };

// One row of the tables below: a member's name and the test its value has to pass.
struct Kind {
  const char* key;
  bool (*fits)(const Value&);
};
bool is_text(const Value& v) { return v.is_string(); }
bool is_object(const Value& v) { return v.is_object(); }
bool is_array(const Value& v) { return v.is_array(); }
bool is_bool(const Value& v) { return v.is_boolean(); }
bool is_number(const Value& v) { return v.is_number(); }
bool is_whole(const Value& v) { return v.is_number_integer(); }
// Stricter than is_whole, which also takes negative numbers.
bool is_count(const Value& v) { return v.is_number_unsigned(); }
// Either coordinate may be missing. The contains test has to come first, because indexing a
// constant object needs the key to be there.
bool is_pair(const Value& v) {
  return v.is_object() && (!v.contains("x") || v["x"].is_number()) && (!v.contains("y") || v["y"].is_number());
}

constexpr Kind kSourceMembers[] = {{"name", is_text},     {"id", is_text},        {"versioned_id", is_text},
                                   {"uuid", is_text},     {"settings", is_object}, {"filters", is_array},
                                   {"mixers", is_count},  {"volume", is_number},  {"balance", is_number},
                                   {"muted", is_bool},    {"enabled", is_bool},   {"flags", is_whole},
                                   {"sync", is_whole},    {"monitoring_type", is_count}};
constexpr Kind kItemMembers[] = {{"id", is_whole},         {"name", is_text},         {"visible", is_bool},
                                 {"locked", is_bool},      {"pos", is_pair},          {"scale", is_pair},
                                 {"bounds", is_pair},      {"rot", is_number},        {"align", is_count},
                                 {"bounds_type", is_count}, {"bounds_align", is_count}, {"crop_left", is_count},
                                 {"crop_top", is_count},   {"crop_right", is_count},  {"crop_bottom", is_count},
                                 {"corvalith_filters", is_array}, {"corvalith_show", is_text}};

// Missing and null members pass, since they read as defaults anyway. The text in where goes ahead
// of the quoted member name, so "item 3 " and "pos" are reported as item 3 "pos".
void check_members(const Value& object, std::span<const Kind> kinds, const std::string& where,
                   std::vector<std::string>& wrong) {
  for (const auto& k : kinds) {
    const Value* v = member(object, k.key);
    if (v != nullptr && !v->is_null() && !k.fits(*v)) wrong.push_back(where + "\"" + k.key + "\"");
  }
}

}  // namespace

StageResult<Value> read_collection(std::string_view text) {
  // Tested before parsing, so an oversized text costs no parsing time or memory.
  if (text.size() > ziroraraz::kSceneDocumentLimit) {
    return std::unexpected(say(fmt::format("The scene collection is {} MB: collections are at most {} MB.",
                                           text.size() / 1'000'000, ziroraraz::kSceneDocumentLimit / 1'000'000)));
  }
  auto document = ziroraraz::parse_scene_document(text);
  if (!document) return std::unexpected(say(document.error()));
  take_groups_into_sources(*document);
  CORVALITH_CHECK_OR_RETURN(check_collection(*document));
  // Only a document that passed the nesting check gets this far, so a refused collection logs no
  // warnings here.
  for (const auto& line : wrong_type_warnings(*document)) base::log_warn(kTarget, "{}", line);
  return std::move(*document);
}

void take_groups_into_sources(Value& document) {
  Value* groups = member(document, "groups");
  Value* sources = sources_of(document);
  // Without a source list there is nowhere to move the groups, and they stay where they are.
  if (groups == nullptr || !groups->is_array() || groups->empty() || sources == nullptr) return;
  for (auto& g : *groups) {
    // The search also covers groups this loop has already moved, so of several with one name the
    // first is kept. A source of that name wins over the group, which is then dropped when the
    // array is emptied.
    const bool named_already =
        std::any_of(sources->begin(), sources->end(), [&](const Value& s) { return name_of(s) == name_of(g); });
    if (!named_already) sources->push_back(std::move(g));
  }
  *groups = Value::array();
}

StageResult<void> check_collection(const Value& document) {
  const auto graph = nesting(document);
  // The marks and the path hold views of the names inside graph, so graph must outlive them and
  // stay unchanged during the walk.
  std::map<std::string_view, Mark, std::less<>> marks;
  // Depth first without recursion; the path on the stack is the nesting at hand.
  struct Frame {
    std::string_view name;
    // Index of the next child to look at, so a scene carries on where it stopped once a child has
    // been left.
    std::size_t next = 0;
  };
  for (const auto& [root, _] : graph) {
    // Reached from an earlier root already, and marked together with everything below it.
    if (marks[root] != Mark::New) continue;
    std::vector<Frame> path{{root}};
    marks[root] = Mark::Open;
    while (!path.empty()) {
      auto& top = path.back();
      const auto it = graph.find(top.name);
      // All children are dealt with, so the scene leaves the path and can no longer close a cycle.
      if (it == graph.end() || top.next >= it->second.size()) {
        marks[top.name] = Mark::Done;
        path.pop_back();
        continue;
      }
      const std::string_view child = it->second[top.next++];
      const Mark m = marks[child];
      // An open child is still on the path, so it has led back to itself. If A shows B and B shows
      // A, the walk from A reaches B, finds A open and reports that "A" shows "B", which shows "A"
      // again.
      if (m == Mark::Open) {
        return std::unexpected(say(fmt::format(
            "The scene collection can't be opened: \"{}\" shows \"{}\", which shows \"{}\" again.", child, top.name, child)));
      }
      // Being shown from two places is allowed; only a child still on the path makes a cycle.
      if (m == Mark::Done) continue;
      if (path.size() >= kDeepestNesting) {
        return std::unexpected(say(fmt::format(
            "The scene collection can't be opened: its scenes and groups are nested more than {} deep.", kDeepestNesting)));
      }
      marks[child] = Mark::Open;
      // Adding a frame may move the others in memory, so top must not be used after this.
      path.push_back({child});
    }
  }
  return {};
}

std::vector<std::string> wrong_type_warnings(const Value& document) {
  std::vector<std::string> lines;
  // Pointers into the document, which saves copying whole sources; they hold as long as the
  // document isn't changed.
  std::vector<const Value*> sources;
  if (const Value* list = sources_of(document)) {
    for (const auto& s : *list) sources.push_back(&s);
  }
  // The global audio channels sit in slots of their own beside the list and need the same check.
  for (const auto slot : kChannelSlots) {
    if (const Value* s = member(document, slot)) sources.push_back(s);
  }
  for (const Value* s : sources) {
    if (!s->is_object()) continue;
    std::vector<std::string> wrong;
    check_members(*s, kSourceMembers, "", wrong);
    if (const Value* items = member(*s, "settings", "items"); items != nullptr) {
      if (!items->is_array()) {
        wrong.emplace_back("\"settings\".\"items\"");
      } else {
        for (const auto& item : *items) {
          if (!item.is_object()) continue;
          // The id may itself be missing or of the wrong type, and the line then speaks of "an
          // item's" member instead of a number.
          const auto id = signed_integer(member(item, "id"));
          check_members(item, kItemMembers, id ? fmt::format("item {} ", *id) : std::string("an item's "), wrong);
        }
      }
    }
    if (wrong.empty()) continue;
    std::string list;
    // Joined into one line per source, so a source with many bad members still logs a single
    // warning.
    for (std::size_t k = 0; k < wrong.size(); ++k) list += (k == 0 ? "" : ", ") + wrong[k];
    lines.push_back(fmt::format("the source \"{}\" has members of the wrong type, which read as their defaults: {}",
                                name_of(*s), list));
  }
  return lines;
}

}  // namespace corvalith::studio
