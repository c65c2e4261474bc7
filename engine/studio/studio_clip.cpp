/*
 * Turns what the Studio hands back for a copy into a clip to keep, and holds that clip on the
 * engine's clipboard. Both builders first refuse a copy that is too large, then count its entries
 * and pull out the names shown for it. The clipboard holds one clip at a time, and setting another
 * replaces it.
 */
#include "engine/studio/studio_clip.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "engine/engine.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

namespace {

// A kept copy's compact text at most: a paste clones it whole.
constexpr std::size_t kLargestCopy = 8 * 1024 * 1024;

// A missing member or one that isn't a list counts as 0, so callers need just one check for an
// empty copy.
std::uint64_t array_size(const json::Value& copy, const char* member) {
  if (!copy.is_object()) return 0;
  const auto it = copy.find(member);
  return it != copy.end() && it->is_array() ? it->size() : 0;
}

}  // namespace

EngineResult<StudioClip> source_clip_from_copy(json::Value copy, std::string scene) {
  // Measured as bytes of compact text: 8388608 still passes, one more is refused.
  if (json::value_to_text(copy).size() > kLargestCopy) {
    return std::unexpected(EngineError::invalid("That copy is too big to keep: copy a smaller group."));
  }
  const auto count = array_size(copy, "sources");
  const json::Value* first = count > 0 ? &copy["sources"][0] : nullptr;
  const auto name = first != nullptr && first->is_object() ? first->find("name") : json::Value::const_iterator{};
  // The order matters: the iterator may be compared only once first is known to be an object.
  if (first == nullptr || !first->is_object() || name == first->end() || !name->is_string()) {
    return std::unexpected(EngineError::internal("the Studio sent back a copy with no source in it"));
  }
  // Copied out before the move below, because first points into copy.
  std::string first_name = name->get<std::string>();
  return StudioClip{ClipKind::Source, count, std::move(copy), std::move(first_name), std::move(scene)};
}

EngineResult<StudioClip> filters_clip_from_copy(json::Value copy) {
  if (json::value_to_text(copy).size() > kLargestCopy) {
    return std::unexpected(EngineError::invalid("Those filters are too big to keep as a copy."));
  }
  const auto count = array_size(copy, "filters");
  std::string from;
  if (copy.is_object()) {
    if (const auto it = copy.find("from"); it != copy.end() && it->is_string()) from = it->get<std::string>();
  }
  // Checked after "from" is read, so the message can name where the filters were to come from.
  if (count == 0) return std::unexpected(EngineError::invalid("\"" + from + "\" has no filters to copy."));
  std::string name = from;
  return StudioClip{ClipKind::Filters, count, std::move(copy), std::move(name), std::move(from)};
}

json::Value studio_clip_json(const StudioClip& clip) {
  // A summary only: the copied content itself, which can run to megabytes, is left out.
  json::Value out = json::Value::object();
  out["kind"] = clip.kind == ClipKind::Source ? "source" : "filters";
  out["name"] = clip.name;
  out["from"] = clip.from;
  out["count"] = clip.count;
  return out;
}

std::optional<StudioClip> studio_clipboard_view(const Engine& engine) { return engine.studio().clipboard(); }

void set_studio_clipboard(const Engine& engine, StudioClip clip) { engine.studio().set_clipboard(std::move(clip)); }

void clear_studio_clipboard(const Engine& engine) { engine.studio().set_clipboard(std::nullopt); }

}  // namespace corvalith::engine
