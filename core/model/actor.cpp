/*
 * Gives badges and actors their JSON member names and builds actors that are known by no platform
 * id. The anonymous actor is made from the named one, so both get their login by the same
 * lower-casing.
 */
#include "core/model/actor.hpp"

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

CORVALITH_JSON_RECORD_FORM(Badge, "Badge", json::field("set", &Badge::set), json::field("version", &Badge::version),
                           json::field("title", &Badge::title), json::field("image_url", &Badge::image_url))

CORVALITH_JSON_RECORD_FORM(Actor, "Actor", json::field("platform", &Actor::platform), json::field("id", &Actor::id),
                           json::field("login", &Actor::login), json::field("display_name", &Actor::display_name),
                           json::field("avatar_url", &Actor::avatar_url), json::field("color", &Actor::color),
                           json::field("roles", &Actor::roles, json::kDefault),
                           json::field("badges", &Actor::badges, json::kDefault),
                           json::field("anonymous", &Actor::anonymous, json::kDefault))

Actor actor_with_name(Platform platform, std::string_view name) {
  Actor a;
  a.platform = platform;
  a.display_name = std::string(name);
  // The name "Ann" is kept for display while the login becomes "ann"; `id` stays empty.
  a.login = base::to_lower(name);
  return a;
}

Actor anonymous_actor(Platform platform) {
  // This also sets the login to "anonymous", so the flag below is what tells it from a user of
  // that name.
  Actor a = actor_with_name(platform, "Anonymous");
  a.anonymous = true;
  return a;
}

}  // namespace corvalith::core
