/*
 * Builds the schemas for the Live Moments settings, the lane and the standing alerts.
 * moments_members supplies the same members and ranges to both the full settings and the patch,
 * which differ only in what they require.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// The members in one place: the settings list them all, a change any of them.
Schema moments_members(Schema s) {
  // No member has a default here, because in a patch a missing member means unchanged, not reset.
  return std::move(s)
      .prop("big_tip", integer().int64().min(0).max(100'000'000).desc("Tips from this amount are a big moment."))
      .prop("big_gift_value", integer().min(0).max(100'000'000).desc("Gifts worth this much are a big moment."))
      .prop("big_sub_gift", integer().min(0).max(1000).desc("Gifted subscriptions from this count."))
      .prop("raid_viewers", integer().min(0).max(1'000'000).desc("Raids bringing this many viewers."))
      .prop("first_chatters", boolean())
      .prop("sound", text().one_of_texts({"chime", "coin", "bell", "none"}))
      .prop("volume", integer().min(0).max(100))
      .prop("markers", boolean())
      .prop("spike_factor", integer().min(2).max(10).desc("Times the usual chat speed that makes a spike."))
      .prop("spike_min", integer().min(5).max(500).desc("Messages a spike needs."))
      .prop("twitch_markers", boolean())
      .prop("youtube_chapters", boolean());
}

}  // namespace

SchemaMap moments_schemas() {
  SchemaMap m;
  // The required list is kept by hand: a member added to moments_members stays optional in the
  // full settings until it is named here too.
  m.add("MomentsConfig",
        moments_members(object().desc("The Live Moments settings in force."))
            .req({"big_tip", "big_gift_value", "big_sub_gift", "raid_viewers", "first_chatters", "sound", "volume",
                  "markers", "spike_factor", "spike_min", "twitch_markers", "youtube_chapters"}));
  // With nothing required, {"volume": 40} is a complete patch and {} is valid.
  m.add(
      "MomentsConfigPatch",
      moments_members(object().desc("The members to change; the others keep their value, unknown ones are ignored.")));
  // All seven members are required, with detail null when empty. The time needs 64 bits: a value
  // like 1,700,000,000,000 is far above the 32-bit maximum of 2,147,483,647.
  m.add("LaneItem",
        object()
            .desc("A moment pinned in the Live Moments lane.")
            .prop("id", text().desc("What the dismiss route takes."))
            .prop("kind", text().one_of_texts({"tip", "superchat", "bits", "gift", "raid", "first_chatter",
                                               "chat_spike", "clip", "manual", "scene"}))
            .prop("title", text())
            .prop("detail", or_null("string"))
            .prop("platform", text().one_of_texts({"twitch", "youtube", "kick", "facebook", "tips", "corvalith"}))
            .prop("event_id", text().desc("The audience event the moment came from."))
            .prop("at", integer().int64().desc("Unix milliseconds."))
            .req({"id", "kind", "title", "detail", "platform", "event_id", "at"}));
  m.add("LaneItemList", array(ref("LaneItem")).desc("The lane, front first."));
  // With no alert standing, alerts is still required and is an empty array.
  m.add("ShowAlerts", object()
                          .desc("The live watch's alerts standing now.")
                          .prop("alerts", array(text()).desc("Their keys, in byte order."))
                          .req({"alerts"}));
  return m;
}

}  // namespace corvalith::server::spec
