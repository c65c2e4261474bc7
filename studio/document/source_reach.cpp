/*
 * Follows names through the document's scenes, each walk with its own stack of work and a set of
 * names already met instead of recursion. The results decide which sources are pruned, which
 * scenes and groups belong to a canvas, whether one scene shows another, and which containers lose
 * a source's items. Links are names, not pointers, so a name that leads to no source simply ends
 * that branch.
 */
#include "studio/document/source_reach.hpp"

#include <vector>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/studio_mode_state.hpp"

namespace corvalith::studio {

const Value* source_in_list(const Value& document, std::string_view name) {
  const Value* sources = sources_of(document);
  if (sources == nullptr) return nullptr;
  for (const auto& s : *sources) {
    if (name_of(s) == name) return &s;
  }
  return nullptr;
}

bool keeps_source(const NameSet& kept, const Value& source) {
  if (is_scene(source)) return true;
  if (kept.empty()) return false;
  return kept.contains(name_of(source));
}

// Starts from every scene and from the items of the program copies, marks each name that can be
// reached, then rebuilds the array from scenes and marked sources in their old order.
void prune_unused_sources(Value& document) {
  std::vector<std::string> start = program_copy_item_names(document);
  Value* sources = sources_of(document);
  if (sources == nullptr) return;
  NameSet seen;
  std::vector<const Value*> stack;
  for (const auto& s : *sources) {
    if (is_scene(s)) stack.push_back(&s);
  }
  const auto follow = [&](std::string_view name) {
    // Marking the name before it is looked up is what ends loops, such as two scenes that show
    // each other or a clone of a clone.
    if (!seen.emplace(name).second) return;
    if (const Value* s = source_in_list(document, name)) stack.push_back(s);
  };
  for (const auto& name : start) follow(name);
  while (!stack.empty()) {
    const Value* s = stack.back();
    stack.pop_back();
    if (const Value* items = items_of(*s)) {
      for (const auto& item : *items) follow(name_of(item));
    }
    const auto kind = kind_of(*s);
    const Value* settings = member(*s, "settings");
    if (settings == nullptr) continue;
    if (kind == "source-clone" || kind == "corvalith_clone") {
      if (const auto target = text_member(*settings, "clone")) follow(*target);
    } else if (kind == "corvalith_visualizer") {
      if (const auto target = text_member(*settings, "source")) follow(*target);
    }
  }
  // The stack's pointers lead into the old array, so sources are moved out only now that the walk
  // is over.
  Value kept = Value::array();
  for (auto& s : *sources) {
    if (keeps_source(seen, s)) kept.push_back(std::move(s));
  }
  *sources = std::move(kept);
}

// Root names go into the set even if no scene carries them; names found inside are added only when
// they belong to a scene or group, so plain sources never appear.
NameSet canvas_scene_names(const Value& document, CanvasSelector canvas) {
  const auto roots = canvas == CanvasSelector::Vertical ? vertical_scene_order_of(document) : main_scene_list(document);
  NameSet set(roots.begin(), roots.end());
  std::vector<std::string> stack(roots.begin(), roots.end());
  const Value* sources = sources_of(document);
  const auto container = [&](std::string_view name) -> const Value* {
    if (sources == nullptr) return nullptr;
    for (const auto& s : *sources) {
      // Looks past an ordinary source of the same name to the first scene or group that has it.
      if (is_scene_or_group(s) && name_of(s) == name) return &s;
    }
    return nullptr;
  };
  while (!stack.empty()) {
    const auto name = std::move(stack.back());
    stack.pop_back();
    const Value* s = container(name);
    const Value* items = s == nullptr ? nullptr : items_of(*s);
    if (items == nullptr) continue;
    for (const auto& item : *items) {
      const auto inner = name_of(item);
      if (container(inner) != nullptr && set.emplace(inner).second) stack.emplace_back(inner);
    }
  }
  return set;
}

// True when both names are equal, even if no source has that name. The target may be any item's
// name, not just a scene's, because names are compared before the source is looked up.
bool scene_reaches(const Value& document, std::string_view from, std::string_view target) {
  NameSet seen{std::string(from)};
  std::vector<std::string> stack{std::string(from)};
  while (!stack.empty()) {
    const auto name = std::move(stack.back());
    stack.pop_back();
    if (name == target) return true;
    const Value* s = find_source_in(document, name);
    if (s == nullptr || !is_scene_or_group(*s)) continue;
    const Value* items = items_of(*s);
    if (items == nullptr) continue;
    for (const auto& item : *items) {
      if (seen.emplace(name_of(item)).second) stack.emplace_back(name_of(item));
    }
  }
  return false;
}

// For one canvas, only containers it shows and the other doesn't are touched. A group shown by
// both canvases keeps its items, since removing them would change the other canvas too, and a
// container that neither shows is left alone as well.
void remove_source_items_from_canvas(Value& document, std::string_view source, CanvasSelector canvas) {
  NameSet affected;
  const bool every = canvas == CanvasSelector::Both;
  if (!every) {
    // Both sets are worked out before any item is removed, because taking out a nested scene's
    // item would change what a canvas reaches.
    const auto here = canvas_scene_names(document, canvas);
    const auto there =
        canvas_scene_names(document, canvas == CanvasSelector::Main ? CanvasSelector::Vertical : CanvasSelector::Main);
    for (const auto& n : here) {
      if (!there.contains(n)) affected.insert(n);
    }
  }
  Value* sources = sources_of(document);
  if (sources == nullptr) return;
  for (auto& s : *sources) {
    if (!is_scene_or_group(s) || (!every && !affected.contains(name_of(s)))) continue;
    Value* items = member(s, "settings", "items");
    if (items == nullptr || !items->is_array()) continue;
    // Rebuilding the array drops every item with the name, however many there are, and keeps the
    // rest in order.
    Value kept = Value::array();
    for (auto& item : *items) {
      if (name_of(item) != source) kept.push_back(std::move(item));
    }
    *items = std::move(kept);
  }
}

}  // namespace corvalith::studio
