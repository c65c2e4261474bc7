/*
 * Ties the configuration types to their JSON form and supplies the values a new configuration
 * starts with. The enum forms give the values their texts; the record and union forms list members
 * with flags for what may be left out on reading and dropped on writing, and larger records build
 * on the forms of smaller ones. Defaults come from the member initialisers, so reading a shortened
 * document and calling the functions at the end agree on them.
 */
#include "golive/golive_config.hpp"

#include "base/json/form.hpp"

namespace corvalith::golive {

// The texts stand without their enumerators and go by position, so each list must keep the order
// of its enum declaration: "twitch" belongs to the first value, Twitch. Reading is case-sensitive,
// and saved documents hold these texts, so a document using a text that is later changed no longer
// reads.
CORVALITH_JSON_ENUM_FORM(DestinationKind, "twitch", "youtube", "kick", "custom")
CORVALITH_JSON_ENUM_FORM(DestinationCanvas, "main", "vertical")
CORVALITH_JSON_ENUM_FORM(VerticalSource, "canvas", "cut")
CORVALITH_JSON_ENUM_FORM(IpFamily, "auto", "v4", "v6")
CORVALITH_JSON_ENUM_FORM(CutLayout, "camera_top", "small_camera", "half_half", "game_only")
CORVALITH_JSON_ENUM_FORM(CutEncoder, "auto", "processor")
CORVALITH_JSON_ENUM_FORM(VideoCodec, "h264", "hevc", "av1", "vp9")

std::string_view codec_key(VideoCodec c) {
  // These texts repeat the VideoCodec list above and have to change together with it. Without a
  // default label, a compiler that warns about unhandled enumerators can point here when a codec
  // is added.
  switch (c) {
    case VideoCodec::H264: return "h264";
    case VideoCodec::Hevc: return "hevc";
    case VideoCodec::Av1: return "av1";
    case VideoCodec::Vp9: return "vp9";
  }
  // Reached by a value outside the enumerators, such as one cast from a number; without it control
  // would run off the end of the function.
  return "h264";
}

// Member order matters in the record forms: it is the order of writing, and an array is read by
// position, so ["custom",1920,1080,60,6000,"hevc"] fills width, height, fps, kbps and codec in
// turn. kDefault lets a member be left out on reading; the kSkip flags drop it on writing when it
// is none, false or its default. A skip flag needs a default flag with it, or the written text
// could not be read back.
CORVALITH_JSON_RECORD_FORM(CustomQuality, "CustomQuality", json::field("width", &CustomQuality::width),
                           json::field("height", &CustomQuality::height), json::field("fps", &CustomQuality::fps),
                           json::field("kbps", &CustomQuality::kbps),
                           json::field("codec", &CustomQuality::codec, json::kDefault | json::kSkipNone))

CORVALITH_JSON_UNION_FORM(DestinationQuality, "DestinationQuality", json::tag("mode"),
                          json::alt<SameAsMain>("same_as_main"), json::newtype_alt<CustomQuality>("custom"))

// The optional texts may be cut off an array too: only id, kind and enabled
// are required.
CORVALITH_JSON_RECORD_FORM(DestinationConfig, "DestinationConfig", json::field("id", &DestinationConfig::id),
                           json::field("kind", &DestinationConfig::kind),
                           json::field("name", &DestinationConfig::name, json::kDefault | json::kSkipNone),
                           json::field("url", &DestinationConfig::url, json::kDefault | json::kSkipNone),
                           json::field("enabled", &DestinationConfig::enabled),
                           json::field("canvas", &DestinationConfig::canvas, json::kDefault | json::kSkipDefault),
                           json::field("light", &DestinationConfig::light, json::kDefault | json::kSkipFalse),
                           json::field("enhanced", &DestinationConfig::enhanced, json::kDefault | json::kSkipFalse),
                           json::field("brand", &DestinationConfig::brand, json::kDefault | json::kSkipNone),
                           json::field("quality", &DestinationConfig::quality, json::kDefault | json::kSkipDefault))

CORVALITH_JSON_RECORD_FORM(CutBox, "CutBox", json::field("x", &CutBox::x), json::field("y", &CutBox::y),
                           json::field("w", &CutBox::w), json::field("h", &CutBox::h))

CORVALITH_JSON_RECORD_FORM(CutConfig, "CutConfig", json::field("layout", &CutConfig::layout),
                           json::field("camera", &CutConfig::camera), json::field("game", &CutConfig::game),
                           json::field("camera_share", &CutConfig::camera_share, json::kDefault),
                           json::field("width", &CutConfig::width, json::kDefault),
                           json::field("height", &CutConfig::height, json::kDefault),
                           json::field("fps", &CutConfig::fps, json::kDefault),
                           json::field("kbps", &CutConfig::kbps, json::kDefault),
                           json::field("encoder", &CutConfig::encoder, json::kDefault))

CORVALITH_JSON_RECORD_FORM(Rules, "Rules", json::kAllDefault, json::field("slow_pct", &Rules::slow_pct),
                           json::field("trouble_s", &Rules::trouble_s), json::field("calm_s", &Rules::calm_s),
                           json::field("first_pause_s", &Rules::first_pause_s),
                           json::field("max_pause_s", &Rules::max_pause_s),
                           json::field("first_to_pause", &Rules::first_to_pause))

CORVALITH_JSON_RECORD_FORM(DestAdvanced, "DestAdvanced", json::kAllDefault,
                           json::field("server", &DestAdvanced::server),
                           json::field("first_retry_s", &DestAdvanced::first_retry_s),
                           json::field("max_retry_s", &DestAdvanced::max_retry_s),
                           json::field("backup", &DestAdvanced::backup, json::kSkipNone),
                           json::field("simulcast", &DestAdvanced::simulcast, json::kSkipFalse))

CORVALITH_JSON_RECORD_FORM(Advanced, "Advanced", json::kAllDefault, json::field("rules", &Advanced::rules),
                           json::field("keep_free_pct", &Advanced::keep_free_pct),
                           json::field("port", &Advanced::port), json::field("per", &Advanced::per),
                           json::field("ignore_service_limits", &Advanced::ignore_service_limits),
                           json::field("ip_family", &Advanced::ip_family), json::field("bind", &Advanced::bind))

CORVALITH_JSON_RECORD_FORM(GoLiveConfig, "GoLiveConfig", json::field("destinations", &GoLiveConfig::destinations),
                           json::field("protect", &GoLiveConfig::protect, json::kDefault),
                           json::field("aitum_ok", &GoLiveConfig::aitum_ok, json::kDefault),
                           json::field("vertical_source", &GoLiveConfig::vertical_source, json::kDefault),
                           json::field("cut", &GoLiveConfig::cut, json::kDefault),
                           json::field("advanced", &GoLiveConfig::advanced, json::kDefault),
                           json::field("auto_quality", &GoLiveConfig::auto_quality, json::kDefault))

Advanced advanced_default() { return Advanced{}; }

GoLiveConfig go_live_config_default() {
  // Sets the members that differ between the entries; enabled stays false and quality stays
  // SameAsMain, the variant's first alternative.
  auto destination = [](std::string id, DestinationKind kind, DestinationCanvas canvas) {
    DestinationConfig d;
    d.id = std::move(id);
    d.kind = kind;
    d.canvas = canvas;
    return d;
  };
  GoLiveConfig config;
  // The ids must differ, since per-destination options are kept by id: the two YouTube entries
  // share a kind but not an id. The list order is also the order written out.
  config.destinations = {destination("twitch", DestinationKind::Twitch, DestinationCanvas::Main),
                         destination("youtube", DestinationKind::Youtube, DestinationCanvas::Main),
                         destination("kick", DestinationKind::Kick, DestinationCanvas::Main),
                         destination("youtube_vertical", DestinationKind::Youtube, DestinationCanvas::Vertical)};
  return config;
}

}  // namespace corvalith::golive
