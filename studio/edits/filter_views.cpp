/*
 * Works out which filters act on a source or a scene item and answers questions about them: where
 * one belongs, how it is set and which options it offers. For an item target, the item and its
 * source are loaded through the Stage and their two lists are combined by one rule, with
 * own_list_of deciding whether the item has a list of its own. find_filter applies that rule to a
 * single name, and filter_settings and filter_options build on it. The document is only read, and
 * results go back to the caller as values.
 */
#include "studio/edits/filter_views.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/kind_lookups.hpp"
#include "studio/edits/filter_lists.hpp"
#include "ziroraraz/graph/source_content.hpp"

namespace corvalith::studio {

namespace {

// The result points into `item` and lasts only as long as that value. A member that is not an
// array counts as no list, while an empty array counts as one and so still hides the source's
// other filters.
const Value* own_list_of(const Value& item) {
  const Value* own = member(item, "corvalith_filters");
  return own != nullptr && own->is_array() ? own : nullptr;
}

// With duplicate names the first in list order wins.
const Value* named_in(const Value& list, std::string_view name) {
  for (const auto& f : list) {
    if (name_of(f) == name) return &f;
  }
  return nullptr;
}

}  // namespace

StageResult<FilterOwner> filter_owner(Stage& stage, const SourceTarget& target, std::optional<std::string_view> kind,
                                      std::optional<std::string_view> name) {
  if (!target.is_item()) return FilterOwner{target.name, false};
  CORVALITH_TRY(const auto item, scene_item(stage, target.name, *target.item));
  FilterOwner owner{std::string(name_of(item)), false};
  // Loaded ahead of the cases although only the name case uses it, so an item whose source can't
  // be found fails in each of them.
  CORVALITH_TRY(const auto source, find_source(stage, owner.source));
  const Value* own = own_list_of(item);
  if (own == nullptr) return owner;
  if (kind) {
    owner.own_list = !is_audio_filter_kind(*kind);
  } else if (name) {
    // The item's list is asked first, so a name present in both lists means the item's filter. A
    // name found in neither also ends at the own list: with "Blur" in the item and a sound filter
    // "Gain" in the source, "Gain" gives false and an unknown "Glow" gives true.
    if (named_in(*own, *name) != nullptr) {
      owner.own_list = true;
    } else {
      const Value* filters = member(source, "filters");
      owner.own_list = !(filters != nullptr && filters->is_array() && has_audio_filter_named(*filters, *name));
    }
  } else {
    owner.own_list = true;
  }
  return owner;
}

StageResult<Value> filter_list(Stage& stage, const SourceTarget& target) {
  if (!target.is_item()) return source_filter_list(stage, target.name);
  CORVALITH_TRY(const auto item, scene_item(stage, target.name, *target.item));
  CORVALITH_TRY(const auto source_filters, source_filter_list(stage, name_of(item)));
  const Value* own = own_list_of(item);
  if (own == nullptr) return source_filters;
  Value list = *own;
  for (const auto& f : source_filters) {
    if (is_audio_filter_kind(kind_of(f))) list.push_back(f);
  }
  return list;
}

FilterListEntry describe_filter(const Value& filter, std::optional<std::string> scope) {
  return FilterListEntry{std::string(name_of(filter)), std::string(kind_of(filter)),
                         bool_member(filter, "enabled").value_or(true), std::move(scope)};
}

StageResult<std::vector<FilterListEntry>> list_filters(Stage& stage, const SourceTarget& target) {
  std::vector<FilterListEntry> out;
  if (!target.is_item()) {
    CORVALITH_TRY(const auto filters, source_filter_list(stage, target.name));
    for (const auto& f : filters) out.push_back(describe_filter(f, std::nullopt));
    return out;
  }
  CORVALITH_TRY(const auto item, scene_item(stage, target.name, *target.item));
  CORVALITH_TRY(const auto filters, source_filter_list(stage, name_of(item)));
  // Same choice and order as filter_list, worked out again because a merged list no longer tells
  // which side a filter came from. With own list [Blur] and source filters [Crop, Gain], where
  // only Gain is a sound kind, the entries are Blur "item" and Gain "source".
  if (const Value* own = own_list_of(item)) {
    for (const auto& f : *own) out.push_back(describe_filter(f, "item"));
    for (const auto& f : filters) {
      if (is_audio_filter_kind(kind_of(f))) out.push_back(describe_filter(f, "source"));
    }
  } else {
    for (const auto& f : filters) out.push_back(describe_filter(f, "source"));
  }
  return out;
}

StageResult<std::pair<Value, std::string>> filters_of_target(Stage& stage, const SourceTarget& target) {
  CORVALITH_TRY(auto filters, filter_list(stage, target));
  CORVALITH_TRY(auto name, target_source_name(stage, target));
  return std::pair{std::move(filters), std::move(name)};
}

StageResult<Value> find_filter(Stage& stage, const SourceTarget& target, std::string_view name) {
  CORVALITH_TRY(const auto label, target_source_name(stage, target));
  if (!target.is_item()) {
    CORVALITH_TRY(const auto filters, source_filter_list(stage, target.name));
    if (const Value* f = named_in(filters, name)) return *f;
    return std::unexpected(failure::no_filter(label, name));
  }
  CORVALITH_TRY(const auto item, scene_item(stage, target.name, *target.item));
  CORVALITH_TRY(const auto filters, source_filter_list(stage, name_of(item)));
  if (const Value* own = own_list_of(item)) {
    if (const Value* f = named_in(*own, name)) return *f;
    // named_in won't do here: it stops at the first match, which could be a filter the item
    // doesn't show, with a sound filter of the same name behind it.
    for (const auto& f : filters) {
      if (name_of(f) == name && is_audio_filter_kind(kind_of(f))) return f;
    }
  } else if (const Value* f = named_in(filters, name)) {
    return *f;
  }
  return std::unexpected(failure::no_filter(label, name));
}

StageResult<Value> filter_settings(Stage& stage, const SourceTarget& target, std::string_view name) {
  CORVALITH_TRY(const auto filter, find_filter(stage, target, name));
  const Value* settings = member(filter, "settings");
  return settings_over_defaults(stage.kinds(), kind_of(filter), settings != nullptr ? *settings : Value());
}

StageResult<std::vector<std::string>> filter_names_in_use(Stage& stage, std::string_view source, bool with_item_lists) {
  CORVALITH_TRY(const auto filters, source_filter_list(stage, source));
  std::vector<std::string> names;
  for (const auto& f : filters) names.emplace_back(name_of(f));
  if (!with_item_lists) return names;
  CORVALITH_TRY(auto doc, stage.document.read());
  if (const Value* sources = sources_of(*doc)) {
    for (const auto& s : *sources) {
      const Value* items = items_of(s);
      if (items == nullptr) continue;
      // Any source with an item list is walked, so the own lists of this source's items count
      // wherever those items sit. Names are not made unique, and one may appear several times.
      for (const auto& item : *items) {
        const Value* own = own_list_of(item);
        if (own == nullptr || name_of(item) != source) continue;
        for (const auto& f : *own) names.emplace_back(name_of(f));
      }
    }
  }
  return names;
}

bool source_makes_sound(const Value& source, std::uint32_t canvas_width, std::uint32_t canvas_height) {
  const Value* settings = member(source, "settings");
  static const Value kNone = Value::object();
  const auto read = ziroraraz::read_source_content(kind_of(source), settings != nullptr ? *settings : kNone,
                                                   canvas_width, canvas_height, {}, {});
  return !read || read->has_sound;
}

StageResult<Value> filter_options(Stage& stage, const SourceTarget& target, std::string_view name) {
  CORVALITH_TRY(const auto source_name, target_source_name(stage, target));
  CORVALITH_TRY(const auto filter, find_filter(stage, target, name));
  const auto kind = kind_of(filter);
  auto descriptors = stage.kinds().options(kind);
  if (!descriptors) return std::unexpected(failure::engine_doesnt_run(name));
  if (kind != "compressor_filter" || !descriptors->is_array()) return std::move(*descriptors);
  // Points into the descriptors array, which must therefore keep its size until the choices are
  // written.
  Value* sidechain = nullptr;
  for (auto& d : *descriptors) {
    if (text_member(d, "key") == std::optional<std::string_view>("sidechain_source")) {
      sidechain = &d;
      break;
    }
  }
  if (sidechain == nullptr) return std::move(*descriptors);

  std::vector<std::pair<std::string, std::string>> candidates;  // (name, uuid or "")
  // The compressor's own source is never offered, and the first source of a name wins. Global
  // channel sources are added first, so they win over a document source of the same name. The
  // strings are copied, as the document read below is out of scope by the time they are used.
  const auto add = [&](const Value& s) {
    const auto n = text_member(s, "name");
    if (!n || n->empty() || *n == source_name) return;
    if (std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.first == *n; })) return;
    candidates.emplace_back(*n, text_or_empty(s, "uuid"));
  };
  for (const auto& s : global_channel_sources(stage)) add(s);
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    if (const Value* sources = sources_of(*doc)) {
      for (const auto& s : *sources) {
        if (is_scene_or_group(s) || !stage.kinds().has_audio(kind_of(s))) continue;
        // Unlike the global sources, these must pass every test: a kind with audio, a "mixers"
        // value of at least 1 and content that makes sound. A missing "mixers" rules the source
        // out.
        const auto mixers = signed_integer(member(s, "mixers"));
        if (!mixers || *mixers < 1) continue;
        if (!source_makes_sound(s, stage.canvas.width, stage.canvas.height)) continue;
        add(s);
      }
    }
  }
  std::optional<std::string> current;
  if (const Value* settings = member(filter, "settings")) {
    if (const auto text = text_member(*settings, "sidechain_source")) {
      const auto trimmed = base::trim(*text);
      if (!trimmed.empty() && !base::eq_ignore_ascii_case(trimmed, "none")) current = std::string(trimmed);
    }
  }
  Value labels = Value::array({"None"});
  Value values = Value::array({"none"});
  bool found = false;
  for (const auto& [n, uuid] : candidates) {
    labels.push_back(n);
    // The stored setting may hold a uuid instead of a name. That stored text is then kept as the
    // entry's value, so the entry still matches the current setting while its label shows the
    // name.
    if (current && *current != n && !uuid.empty() && base::eq_ignore_ascii_case(*current, uuid)) {
      values.push_back(*current);
      found = true;
    } else {
      values.push_back(n);
      found = found || (current && *current == n);
    }
  }
  // A stored source that is no candidate stays selectable: "Mic" adds the label "Mic (missing)"
  // with the value "Mic". Labels and values grow in step, as equal indexes belong together.
  if (current && !found) {
    labels.push_back(*current + " (missing)");
    values.push_back(*current);
  }
  (*sidechain)["choices"] = std::move(labels);
  (*sidechain)["values"] = std::move(values);
  return std::move(*descriptors);
}

}  // namespace corvalith::studio
