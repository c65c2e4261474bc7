/*
 * Checks a follow request and hands it to the Studio as JSON. The typed overload validates the
 * struct first, then calls the overload that takes a JSON value, so a refused request never gets
 * that far.
 */
#include "engine/studio_host/vertical_follow_set.hpp"

#include <string_view>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/studio_host/reads/studio_host_reads.hpp"

namespace corvalith::engine {

using json::field;
using json::kSkipNone;

// Absent members are left out when written, so a request to stop without "what" becomes an empty
// object.
CORVALITH_JSON_RECORD_FORM(FollowSet, "FollowSet", json::kDenyUnknown, field("scene", &FollowSet::scene, kSkipNone),
                           field("item", &FollowSet::item, kSkipNone), field("what", &FollowSet::what, kSkipNone))

namespace {

constexpr std::size_t kSceneNameMaxChars = 100;

EngineResult<void> refuse(std::string_view text) { return std::unexpected(EngineError::invalid(std::string(text))); }

}  // namespace

EngineResult<void> check_follow_set(const FollowSet& follow) {
  // Exactly one of the two is refused; below, a present scene therefore means that item can be
  // read as well.
  if (follow.scene.has_value() != follow.item.has_value()) {
    return refuse("scene and item: both to follow a face, neither to stop.");
  }
  if (follow.scene) {
    // Trimmed for the check only: the Studio gets the name as sent.
    const auto name = base::trim(*follow.scene);
    // Counted in characters, not bytes, so accented letters don't use up the limit faster.
    const auto chars = base::count_chars(name);
    if (chars == 0 || chars > kSceneNameMaxChars || name.find('\n') != std::string_view::npos) {
      return refuse("scene: a vertical scene's name, 1 to 100 characters on one line.");
    }
    if (*follow.item < 0) return refuse("item: an item id in that scene.");
  }
  // Checked even when the request is to stop.
  if (follow.what && *follow.what != "face" && *follow.what != "action") return refuse("what: face or action.");
  return {};
}

async::Task<EngineResult<json::Value>> studio_vertical_follow(const Engine& engine, FollowSet follow) {
  if (auto checked = check_follow_set(follow); !checked) co_return std::unexpected(std::move(checked.error()));
  // An object, never null: null only reads the state.
  auto asking = studio_vertical_follow(engine, json::to_value(follow));
  co_return co_await std::move(asking);
}

}  // namespace corvalith::engine
