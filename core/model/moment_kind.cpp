/*
 * Ties each MomentKind to its JSON name, listed in enumerator order, and looks kinds up by those
 * same names.
 */
#include "core/model/moment_kind.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(MomentKind, "tip", "superchat", "bits", "gift", "raid", "first_chatter", "chat_spike", "clip",
                         "manual", "scene")

std::optional<MomentKind> parse_moment_kind(std::string_view name) { return json::enum_from_name<MomentKind>(name); }

}  // namespace corvalith::core
