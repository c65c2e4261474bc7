/*
 * Defines how a ban entry and the whole ban list are written to and read from JSON.
 */
#include "core/chat/ban_list.hpp"

#include "base/json/form.hpp"
#include "base/json/tuple.hpp"

namespace corvalith::core {

// Platform, login and time have no default, so an entry lacking one of them is not accepted. A new
// member needs a line here, with a default if lists saved earlier are to stay readable.
CORVALITH_JSON_RECORD_FORM(BanEntry, "BanEntry",
                           json::field("platform", &BanEntry::platform),
                           json::field("user_id", &BanEntry::user_id, json::kDefault),
                           json::field("login", &BanEntry::login),
                           json::field("reason", &BanEntry::reason, json::kDefault),
                           json::field("at", &BanEntry::at),
                           json::field("linked", &BanEntry::linked, json::kDefault),
                           json::field("display_name", &BanEntry::display_name, json::kDefault),
                           json::field("everywhere", &BanEntry::everywhere, json::kDefault),
                           json::field("by", &BanEntry::by, json::kDefault),
                           json::field("offline", &BanEntry::offline, json::kDefault));

// A list without match_names is refused, not read as having name matching off.
CORVALITH_JSON_RECORD_FORM(BanList, "BanList",
                           json::field("entries", &BanList::entries),
                           json::field("match_names", &BanList::match_names));

}  // namespace corvalith::core
