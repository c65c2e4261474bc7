/*
 * Builds the named schemas for the saved go-live settings, the bodies that change them, and the
 * answers of the reach and upload tests. One function fills a SchemaMap and returns it, and larger
 * schemas point at smaller ones by name through ref. DestinationConfig refers to
 * DestinationQuality, which golive_view_schemas adds, so both maps must end up in one set for the
 * name to resolve. In the other direction GoLiveView refers to UploadMeasurement from here, so a
 * rename of either has to be made in both places.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// Makes an object whose single member is a required boolean. For "on", {"on": true} matches, while
// {} and {"on": true, "ok": true} do not.
Schema one_switch(std::string_view member) {
  return object().prop(member, boolean()).req({member}).more(false);
}

}  // namespace

// The saved go-live configuration as its change routes answer it, and their bodies.
SchemaMap golive_config_schemas() {
  SchemaMap m;
  // Only id, kind and enabled are required, so readers must cope with the rest being absent. With
  // more(false), a member added to the saved form must be listed here too, or documents that carry
  // it stop matching.
  m.add("DestinationConfig",
        object()
            .desc("A saved destination. A custom server's stream key is kept in the keychain and never written here.")
            .prop("id", text())
            .prop("kind", text().one_of_texts({"twitch", "youtube", "kick", "custom"}))
            .prop("name", text())
            .prop("url", text())
            .prop("enabled", boolean())
            .prop("canvas", text().one_of_texts({"main", "vertical"}))
            .prop("light", boolean())
            .prop("enhanced", boolean())
            .prop("brand", text().one_of_texts({"x", "instagram", "facebook"}))
            .prop("quality", ref("DestinationQuality"))
            .req({"id", "kind", "enabled"})
            .more(false));
  // Used for both camera and game below. Each use takes its own copy through Schema(box), so the
  // shared original stays intact.
  const Schema box = object()
                         .desc("A region of the landscape picture in fractions of its width and height.")
                         .prop("x", number())
                         .prop("y", number())
                         .prop("w", number())
                         .prop("h", number())
                         .req({"x", "y", "w", "h"});
  // The camera region is required even for the game_only layout. Width and height take their
  // defaults separately: a body with width 720 and no height means 720 by 1920, which is neither
  // of the two sizes named, so send them as a pair.
  m.add("CutConfig", object()
                         .desc("How the vertical picture is cut out of the main one. Other members are ignored.")
                         .prop("layout", text().one_of_texts({"camera_top", "small_camera", "half_half", "game_only"}))
                         .prop("camera", Schema(box))
                         .prop("game", Schema(box))
                         .prop("camera_share", integer().min(20).max(60).def(38))
                         .prop("width", integer().def(1080).desc("1080 by 1920 or 720 by 1280."))
                         .prop("height", integer().def(1920))
                         .prop("fps", integer().def(30).desc("30 or 60."))
                         .prop("kbps", integer().min(1000).max(12000).def(4500))
                         .prop("encoder", text().one_of_texts({"auto", "processor"}).def("auto"))
                         .req({"layout", "camera", "game"}));
  // Nothing is required, so {} is valid and means every default. A body with only port 1936
  // therefore also puts keep_free_pct back to 20, and a client has to send the whole set to keep
  // its other choices. Under per, the schema passed to more() applies to each value while the keys
  // stay free, as in {"per": {"some-id": {"simulcast": true}}}.
  m.add("GoLiveAdvanced",
        object()
            .desc("The whole advanced go-live settings: a member left out takes its default, not the saved value.")
            .prop("rules", object()
                               .prop("slow_pct", integer().min(50).max(95).def(70))
                               .prop("trouble_s", integer().min(2).max(30).def(4))
                               .prop("calm_s", integer().min(5).max(120).def(10))
                               .prop("first_pause_s", integer().min(10).max(3600).def(60))
                               .prop("max_pause_s", integer().max(7200).def(600))
                               .prop("first_to_pause", or_null("string")))
            .prop("keep_free_pct", integer().min(0).max(50).def(20))
            .prop("port", integer().min(1024).max(65535).def(1935))
            .prop("per", object().desc("Options of each destination, by its id.").more(
                             object()
                                 .prop("server", or_null("string"))
                                 .prop("first_retry_s", integer().min(1).max(30).def(1))
                                 .prop("max_retry_s", integer().max(600).def(30))
                                 .prop("backup", or_null("string"))
                                 .prop("simulcast", boolean().def(false))))
            .prop("ignore_service_limits", boolean().def(false))
            .prop("ip_family", text().one_of_texts({"auto", "v4", "v6"}).def("auto"))
            .prop("bind", or_null("string").max_len(64)));
  // The same two texts appear in vertical_source of GoLiveConfig; a new source has to be added to
  // both.
  m.add("GoLiveVerticalSourceRequest",
        object().prop("source", text().one_of_texts({"canvas", "cut"})).req({"source"}).more(false));
  // All seven members are required and no others are accepted, so a new setting needs both its
  // prop and its name in req.
  m.add("GoLiveConfig", object()
                            .prop("destinations", array(ref("DestinationConfig")))
                            .prop("protect", boolean())
                            .prop("aitum_ok", boolean())
                            .prop("vertical_source", text().one_of_texts({"canvas", "cut"}))
                            .prop("cut", ref("CutConfig"))
                            .prop("advanced", ref("GoLiveAdvanced"))
                            .prop("auto_quality", boolean())
                            .req({"destinations", "protect", "aitum_ok", "vertical_source", "cut", "advanced",
                                  "auto_quality"})
                            .more(false));
  // The position in the array is the new order, and each entry also carries its switch, so one
  // request can reorder and toggle together. The two confirm members default to false: leaving
  // them out counts as not having agreed.
  m.add("GoLiveOrderRequest",
        object()
            .prop("destinations", array(object()
                                            .prop("id", text())
                                            .prop("enabled", boolean())
                                            .req({"id", "enabled"})
                                            .more(false))
                                      .desc("Every configured destination once, in the new order."))
            .prop("confirm_upload", boolean().def(false).desc("Yes to more upload than the last upload check found."))
            .prop("confirm_last", boolean().def(false).desc("Yes to switching off the last destination sending."))
            .req({"destinations"})
            .more(false));
  // The key may be left out or empty, since it has no minimum length; the url needs at least one
  // character.
  m.add("GoLiveTestRequest", object()
                                 .prop("url", text().min_len(1).max_len(2048))
                                 .prop("key", text().max_len(512))
                                 .req({"url"})
                                 .more(false));
  // The two millisecond figures are optional but not nullable: when there is no figure the member
  // is left out, not sent as null or taken as 0.
  m.add("ReachResult", object()
                           .prop("ok", boolean())
                           .prop("rtt_ms", integer().min(0))
                           .prop("message", text())
                           .prop("srt_latency_ms", integer().min(0))
                           .req({"ok", "message"})
                           .more(false));
  // Server and delay_ms are always present but may be null, while problem works the other way: it
  // may be missing, but when present it is text.
  m.add("UploadProbeRow", object()
                              .prop("id", text())
                              .prop("name", text())
                              .prop("server", or_null("string"))
                              .prop("delay_ms", or_null("integer"))
                              .prop("need_kbps", integer().min(0))
                              .prop("problem", text())
                              .req({"id", "name", "server", "delay_ms", "need_kbps"})
                              .more(false));
  m.add("UploadFit", object()
                         .prop("upload_kbps", integer().min(0))
                         .prop("need_kbps", integer().min(0))
                         .prop("fits", boolean())
                         .prop("fit_count", integer().min(0))
                         .prop("message", text())
                         .req({"upload_kbps", "need_kbps", "fits", "fit_count", "message"})
                         .more(false));
  // Ties the rows, one object for each probed entry, to a single verdict on the upload as a whole.
  // An empty rows array still matches.
  m.add("UploadMeasurement", object()
                                 .prop("at", integer().min(0))
                                 .prop("measured_by", text().one_of_texts({"twitch", "cloudflare"}))
                                 .prop("rows", array(ref("UploadProbeRow")))
                                 .prop("verdict", ref("UploadFit"))
                                 .req({"at", "measured_by", "rows", "verdict"})
                                 .more(false));
  // The answer is a bare array, not an object around one.
  m.add("NetworkInterfaceList",
        array(object().prop("name", text()).prop("ip", text()).req({"name", "ip"}).more(false)));
  m.add("GoLiveIngest", object()
                            .prop("server", text())
                            .prop("key", text())
                            .prop("vertical_key", text())
                            .req({"server", "key", "vertical_key"})
                            .more(false));
  // These four bodies share one shape but not one member name: the Aitum one takes "ok" and the
  // other three take "on". Sending the wrong name fails twice, as a missing member and as an
  // unknown one.
  m.add("GoLiveProtectionRequest", one_switch("on"));
  m.add("GoLiveAitumRequest", one_switch("ok"));
  m.add("GoLiveAutoQualityRequest", one_switch("on"));
  m.add("GoLiveEnhancedRequest", one_switch("on"));
  return m;
}

}  // namespace corvalith::server::spec
