/*
 * Defines how the streamer's links are read from and written to JSON, tying each member name to
 * its field. The rest entry of CreatorLinks collects members with no field of their own in
 * `others`, so they survive being read and written again.
 */
#include "core/links/creator_links.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// The quoted names are the stored form. A C++ member can be renamed freely, but changing its
// quoted name would stop existing data from reaching the field.
CORVALITH_JSON_RECORD_FORM(CustomLink, "CustomLink", json::field("label", &CustomLink::label, json::kDefault),
                           json::field("value", &CustomLink::value, json::kDefault))

CORVALITH_JSON_RECORD_FORM(CreatorLinks, "CreatorLinks", json::rest(&CreatorLinks::others),
                           json::field("twitch", &CreatorLinks::twitch, json::kDefault),
                           json::field("youtube", &CreatorLinks::youtube, json::kDefault),
                           json::field("kick", &CreatorLinks::kick, json::kDefault),
                           json::field("facebook", &CreatorLinks::facebook, json::kDefault),
                           json::field("discord", &CreatorLinks::discord, json::kDefault),
                           json::field("instagram", &CreatorLinks::instagram, json::kDefault),
                           json::field("x", &CreatorLinks::x, json::kDefault),
                           json::field("tiktok", &CreatorLinks::tiktok, json::kDefault),
                           json::field("website", &CreatorLinks::website, json::kDefault),
                           json::field("schedule_text", &CreatorLinks::schedule_text, json::kDefault),
                           json::field("custom", &CreatorLinks::custom, json::kDefault))

}  // namespace corvalith::core
