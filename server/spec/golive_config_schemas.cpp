#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

Schema one_switch(std::string_view member) {
  return object().prop(member, boolean()).req({member}).more(false);
}

}  // namespace

// The saved go-live configuration as its change routes answer it, and their bodies.
SchemaMap golive_config_schemas() {
  SchemaMap m;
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
  m.add("GoLiveConfig", object()
                            .prop("destinations", array(ref("DestinationConfig")))
                            .prop("protect", boolean())
                            .prop("aitum_ok", boolean())
                            .prop("vertical_source", text().one_of_texts({"canvas", "cut"}))
                            .prop("cut", object().more(true))
                            .prop("advanced", object().more(true))
                            .prop("auto_quality", boolean())
                            .req({"destinations", "protect", "aitum_ok", "vertical_source", "cut", "advanced",
                                  "auto_quality"})
                            .more(false));
  m.add("GoLiveOrderRequest",
        object()
            .prop("destinations", array(object()
                                            .prop("id", text())
                                            .prop("enabled", boolean())
                                            .req({"id", "enabled"})
                                            .more(false))
                                      .desc("Every configured destination once, in the new order."))
            .prop("confirm_upload", boolean().def(false))
            .prop("confirm_last", boolean().def(false))
            .req({"destinations"})
            .more(false));
  m.add("GoLiveTestRequest", object()
                                 .prop("url", text().min_len(1).max_len(2048))
                                 .prop("key", text().max_len(512))
                                 .req({"url"})
                                 .more(false));
  m.add("ReachResult", object()
                           .prop("ok", boolean())
                           .prop("rtt_ms", integer().min(0))
                           .prop("message", text())
                           .prop("srt_latency_ms", integer().min(0))
                           .req({"ok", "message"})
                           .more(false));
  m.add("NetworkInterfaceList",
        array(object().prop("name", text()).prop("ip", text()).req({"name", "ip"}).more(false)));
  m.add("GoLiveProtectionRequest", one_switch("on"));
  m.add("GoLiveAitumRequest", one_switch("ok"));
  m.add("GoLiveAutoQualityRequest", one_switch("on"));
  return m;
}

}  // namespace corvalith::server::spec
