/*
 * Works out from the document which sources need their background removed, and keeps a table with
 * one worker for each. The first part is a pure reading of the document: it gathers containers and
 * clones, finds what is shown, and turns enabled filters into labels. The second compares that
 * result with the table, dropping workers that no longer fit, relabelling those that stay and
 * starting the missing ones on detached threads. Labels are shared with a running thread and
 * change only under their lock.
 */
#include "studio/apply/background_removal.hpp"

#include <algorithm>
#include <set>
#include <system_error>
#include <thread>

#include "base/async/thread_name.hpp"
#include "studio/document/apply_state.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/engine_views.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kRemoveBackground = "corvalith_remove_background";

// Only an explicit false turns a filter off; one without "enabled" counts as on.
bool is_on(const Value& filter) { return bool_member(filter, "enabled") != std::optional<bool>(false); }

std::string filter_label_name(const Value& filter) {
  const auto name = text_member(filter, "name");
  return std::string(name ? *name : kRemoveBackground);
}

// A vector searched in line, and not a set, keeps the labels in the order they were first met.
void add_label(std::map<std::string, std::vector<std::string>>& map, const std::string& source, std::string label) {
  auto& labels = map[source];
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(std::move(label));
}

}  // namespace

std::map<std::string, std::vector<std::string>> background_removal_assignments(const Value& document) {
  std::map<std::string, std::vector<std::string>> assigned;
  const Value* sources = sources_of(document);
  // Stands in for missing sources so the loops below still run: the on-air copies can add labels
  // on their own.
  static const Value kNone = Value::array();
  if (sources == nullptr) sources = &kNone;

  std::vector<std::pair<std::string, const Value*>> containers;
  std::vector<std::pair<std::string, std::string>> clones;
  for (const auto& s : *sources) {
    if (!s.is_object()) continue;
    const auto kind = kind_of(s);
    if (kind == "scene" || kind == "group") {
      containers.emplace_back(name_of(s), items_of(s));
    } else if (kind == "source-clone" || kind == "corvalith_clone") {
      const Value* settings = member(s, "settings");
      // A clone with "filters" set to false is left out, so showing it doesn't make its target
      // count as shown.
      if (settings == nullptr || bool_member(*settings, "filters") == std::optional<bool>(false)) continue;
      if (const auto target = text_member(*settings, "clone")) clones.emplace_back(name_of(s), *target);
    }
  }
  for (const auto key : {"program_copy", "program_prev"}) {
    const Value* copy = member(document, "corvalith", key);
    if (copy == nullptr) continue;
    const auto name = text_member(*copy, "private");
    const Value* items = member(*copy, "items");
    if (name && is_on_air_name(*name) && items != nullptr && items->is_array()) containers.emplace_back(*name, items);
  }

  std::set<std::string, std::less<>> shown;
  for (const auto& [container, items] : containers) {
    if (items == nullptr) continue;
    for (const auto& item : *items) {
      if (!item.is_object() || bool_member(item, "visible") == std::optional<bool>(false)) continue;
      const std::string source(name_of(item));
      // Filters on an item ask for the source straight away, without waiting for the clones to be
      // followed.
      if (const Value* own = member(item, "corvalith_filters"); own != nullptr && own->is_array()) {
        const auto id = signed_integer(member(item, "id")).value_or(0);
        for (const auto& f : *own) {
          if (kind_of(f) == kRemoveBackground && is_on(f)) {
            add_label(assigned, source, container + "#" + std::to_string(id) + ": " + filter_label_name(f));
          }
        }
      }
      shown.insert(source);
    }
  }
  // Repeats until nothing is added, since a clone may show another clone listed before it. With B
  // cloning C listed ahead of A cloning B, and only A shown, the first round adds B, the second C,
  // and the third ends the loop. Clones in a circle end too, as a name is added only once.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [clone, target] : clones) {
      if (shown.contains(clone) && shown.insert(target).second) grew = true;
    }
  }
  // Runs after the clones are settled, because a source's own filters count only when it is shown.
  for (const auto& s : *sources) {
    const auto kind = kind_of(s);
    if (!s.is_object() || kind == "scene" || kind == "group" || !shown.contains(name_of(s))) continue;
    const Value* filters = member(s, "filters");
    if (filters == nullptr || !filters->is_array()) continue;
    for (const auto& f : *filters) {
      if (kind_of(f) == kRemoveBackground && is_on(f)) {
        add_label(assigned, std::string(name_of(s)), std::string(name_of(s)) + ": " + filter_label_name(f));
      }
    }
  }
  return assigned;
}

void sync_background_removal(Stage& stage, const std::shared_ptr<ziroraraz::MediaEngine>& engine) {
  std::map<std::string, std::vector<std::string>> assigned;
  {
    // The borrow ends with this block, before the worker table is taken.
    auto doc = stage.document.read();
    if (!doc) return;
    assigned = background_removal_assignments(**doc);
  }
  auto table = stage.applied->cutouts.write();
  if (!table) return;
  // A worker refers to its engine weakly. After an engine change the comparison fails for each old
  // worker, so it is dropped here and replaced below.
  std::erase_if(**table, [&](const auto& entry) {
    return entry.second->engine.lock() != engine || !assigned.contains(entry.first);
  });
  const auto& body = stage.studio().run_background_removal;
  for (auto& [name, labels] : assigned) {
    if (const auto it = (*table)->find(name); it != (*table)->end()) {
      // The worker's thread shares this object, so the labels are swapped under its lock.
      std::lock_guard lock(it->second->labels->lock);
      it->second->labels->labels = std::move(labels);
      continue;
    }
    auto worker = std::make_unique<CutoutWorker>();
    worker->engine = engine;
    worker->stop = std::make_shared<std::atomic<bool>>(false);
    worker->labels = std::make_shared<CutoutLabels>();
    worker->labels->labels = std::move(labels);
    if (body) {
      try {
        // The job shares the labels and the stop flag, so both outlive the table's entry for as
        // long as the detached thread uses them.
        std::thread([job = CutoutJob{name, engine, worker->labels, worker->stop}, body] {
          async::name_current_thread("corvalith-cutout");
          body(job);
        }).detach();
        // Reached only when the thread did start, as a refused start throws before this.
        worker->has_thread = true;
      } catch (const std::system_error&) {
        // Left without a thread: nothing removes this background until the worker goes.
      }
    }
    (**table)[name] = std::move(worker);
  }
}

}  // namespace corvalith::studio
