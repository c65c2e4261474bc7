/*
 * Builds the text that identifies a contributor within a platform: by user id where there is one,
 * else by name without regard to case.
 */
#include "core/model/contributor_key.hpp"

#include "base/json/codec.hpp"
#include "base/text/unicode.hpp"

namespace corvalith::core {

std::string contributor_key(Platform platform, std::optional<std::string_view> user_id, std::string_view name) {
  std::string key(json::enum_name(platform));
  // An empty id counts as none; otherwise such users of one platform would all share a key.
  if (user_id && !user_id->empty()) {
    key += ':';
    key += *user_id;
    return key;
  }
  // "Ann" and "ANN" both end in ":name:ann", while a user whose id is "ann" ends in ":ann".
  key += ":name:";
  key += base::to_lower(name);
  return key;
}

std::string contributor_key(Platform platform, const Actor& actor) {
  return contributor_key(platform, actor.id ? std::optional<std::string_view>(*actor.id) : std::nullopt,
                         actor.display_name);
}

}  // namespace corvalith::core
