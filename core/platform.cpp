/*
 * Gives each Platform its JSON text, paired by declaration order.
 */
#include "core/platform.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(Platform, "twitch", "youtube", "kick", "facebook", "tips", "corvalith")

}  // namespace corvalith::core
