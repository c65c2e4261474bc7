/*
 * Builds the JSON request that asks Twitch for an encoder setup, and reads the answer into a
 * Config: an ingest address with the key filled in and at most five qualities. A refusal, an
 * unreadable body or an answer with nothing to stream becomes an Error, which to_text words for
 * people. The functions keep no state and do no network work, so the caller carries the request
 * out and the body back.
 */
#include "golive/twitch_eb/twitch_eb.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive::twitch_eb {

// The quoted names are the keys in Twitch's JSON, so a member can be renamed freely but its string
// can't.
CORVALITH_JSON_RECORD_FORM(Meta, "Meta", json::field("config_id", &Meta::config_id, json::kDefault))
CORVALITH_JSON_RECORD_FORM(Status, "Status", json::field("result", &Status::result, json::kDefault),
                           json::field("html_en_us", &Status::html_en_us, json::kDefault))
CORVALITH_JSON_RECORD_FORM(Endpoint, "Endpoint", json::field("protocol", &Endpoint::protocol, json::kDefault),
                           json::field("url_template", &Endpoint::url_template, json::kDefault),
                           json::field("authentication", &Endpoint::authentication, json::kDefault))
CORVALITH_JSON_RECORD_FORM(Fps, "Fps", json::field("numerator", &Fps::numerator),
                           json::field("denominator", &Fps::denominator))
CORVALITH_JSON_RECORD_FORM(Encode, "Encode", json::field("type", &Encode::type, json::kDefault),
                           json::field("width", &Encode::width), json::field("height", &Encode::height),
                           json::field("framerate", &Encode::framerate, json::kDefault),
                           json::field("settings", &Encode::settings, json::kDefault),
                           json::field("canvas_index", &Encode::canvas_index, json::kDefault))
CORVALITH_JSON_RECORD_FORM(Answer, "Answer", json::field("meta", &Answer::meta, json::kDefault),
                           json::field("status", &Answer::status, json::kDefault),
                           json::field("ingest_endpoints", &Answer::ingest_endpoints, json::kDefault),
                           json::field("encoder_configurations", &Answer::encoder_configurations, json::kDefault))

namespace {

// Applied to the answer whatever the request asked for, since the request may leave its maximum
// out.
constexpr std::size_t kMaxQualities = 5;
constexpr std::uint32_t kMaxVideoTracks = 5;

// One pass from left to right into a new string, so inserted text isn't searched again and a
// replacement may contain the pattern. `from` must not be empty: an empty pattern matches without
// moving on, and the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(s, at, hit - at);
    out.append(to);
  }
  out.append(s, at);
  s = std::move(out);
}

}  // namespace

std::string status_message_text(const Status& status) {
  if (!status.html_en_us) return status.result;
  const std::string& html = *status.html_en_us;
  std::string text;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const std::size_t close = html.find('>', i);
      // A tag that never closes drops the rest of the text.
      if (close == std::string::npos) break;
      // A space stands in for each tag, so words on both sides of a line break don't run together:
      // "a<br>b" becomes "a b".
      text.push_back(' ');
      i = close;
    } else if (html[i] == '>') {
      text.push_back(' ');
    } else {
      text.push_back(html[i]);
    }
  }
  // Decoded after the tag loop, so that the loop sees only the markup as it was sent. Entities not
  // listed here stay as they are.
  replace_all(text, "&amp;", "&");
  replace_all(text, "&nbsp;", " ");
  replace_all(text, "&#39;", "'");
  replace_all(text, "&quot;", "\"");
  return base::collapse_white_space(text);
}

json::Value build_twitch_eb_request(const Request& r) {
  // A frame rate denominator of 0 is sent as 1, so 30/0 goes out as 30/1 and not as a division by
  // zero.
  json::Value canvas{{"width", r.width},
                     {"height", r.height},
                     {"canvas_width", r.canvas_width},
                     {"canvas_height", r.canvas_height},
                     {"framerate",
                      json::Value{{"numerator", r.framerate_numerator},
                                  {"denominator", r.framerate_denominator == 0 ? 1U : r.framerate_denominator}}}};
  json::Value preferences{{"vod_track_audio", r.vod_track_audio},
                          {"canvases", json::Value::array({std::move(canvas)})},
                          {"audio_samples_per_sec", r.audio_samples_per_sec},
                          {"audio_channels", r.audio_channels},
                          {"audio_fixed_buffering", false},
                          {"audio_max_buffering_ms", 0}};
  // The two limits are left out of the request when unset, rather than sent as 0. A track limit of
  // 8 is sent as 5.
  if (r.maximum_aggregate_bitrate) preferences["maximum_aggregate_bitrate"] = *r.maximum_aggregate_bitrate;
  if (r.maximum_video_tracks) preferences["maximum_video_tracks"] = std::min(*r.maximum_video_tracks, kMaxVideoTracks);
  return json::Value{{"service", "IVS"},
                     {"schema_version", "2025-01-25"},
                     {"authentication", r.authentication},
                     {"client", json::Value{{"name", "corvalith"},
                                            {"version", r.version},
                                            {"supported_codecs", r.supported_codecs}}},
                     {"capabilities", r.capabilities},
                     {"preferences", std::move(preferences)}};
}

std::string to_text(const Error& error) {
  // The visitor has no catch-all, so a new kind of error won't compile until it has its text here.
  // The lambdas must all return std::string, hence the wrapped literals.
  return std::visit(base::Overload{
                        [](const eb_error::NoAnswer& e) { return "Twitch didn't answer (" + e.why + ")"; },
                        [](const eb_error::Unreadable&) { return std::string("Twitch's answer couldn't be read"); },
                        [](const eb_error::SaidNo& e) { return "Twitch said no: " + e.text; },
                        [](const eb_error::NoQualities&) { return std::string("Twitch gave no qualities or address"); },
                    },
                    error);
}

std::expected<Config, Error> parse_twitch_eb_answer(std::string_view body, std::string_view stream_key) {
  if (base::trim(body).empty()) return std::unexpected(Error(eb_error::Unreadable{}));
  auto answer = json::from_text<Answer>(body);
  if (!answer) return std::unexpected(Error(eb_error::Unreadable{}));
  Config c;
  // Looked at before the endpoints, so a refusal without any is reported in Twitch's own words and
  // not as NoQualities.
  if (answer->status) {
    const std::string& result = answer->status->result;
    if (result == "error") return std::unexpected(Error(eb_error::SaidNo{status_message_text(*answer->status)}));
    if (!result.empty() && result != "success") {
      // A result other than "success" or "error" counts as a refusal only if no encoder
      // configurations came with it; otherwise its text is kept as a note and the setup goes on.
      if (answer->encoder_configurations.empty()) {
        return std::unexpected(Error(eb_error::SaidNo{status_message_text(*answer->status)}));
      }
      c.note = status_message_text(*answer->status);
    }
  }
  const Endpoint* endpoint = nullptr;
  // The protocol is the outer loop, so rtmps wins wherever it stands in the list: [rtmp, rtmps]
  // picks the second. The inner break leaves only the endpoint loop, hence the check after it.
  for (const std::string_view protocol : {"rtmps", "rtmp"}) {
    for (const auto& e : answer->ingest_endpoints) {
      if (base::eq_ignore_ascii_case(e.protocol, protocol)) {
        endpoint = &e;
        break;
      }
    }
    if (endpoint != nullptr) break;
  }
  if (endpoint == nullptr) return std::unexpected(Error(eb_error::NoQualities{}));
  // A key that comes with the endpoint takes the place of the caller's; a missing or empty one
  // doesn't.
  const std::string key = endpoint->authentication && !endpoint->authentication->empty() ? *endpoint->authentication
                                                                                         : std::string(stream_key);
  c.url = endpoint->url_template;
  // With key "abc", "app/{stream_key}" becomes "app/abc"; a template without the placeholder is
  // kept unchanged.
  replace_all(c.url, "{stream_key}", key);
  for (auto& e : answer->encoder_configurations) {
    // Skipped before counting, so an entry without a size doesn't use up one of the five places.
    // If the first of seven has width 0, the second to the sixth are kept.
    if (e.width == 0 || e.height == 0) continue;
    c.qualities.push_back(std::move(e));
    if (c.qualities.size() == kMaxQualities) break;
  }
  // Tested after the filter, so an answer whose entries all lack a size fails like an empty one.
  if (c.qualities.empty() || c.url.empty()) return std::unexpected(Error(eb_error::NoQualities{}));
  if (answer->meta) c.config_id = answer->meta->config_id;
  return c;
}

}  // namespace corvalith::golive::twitch_eb
