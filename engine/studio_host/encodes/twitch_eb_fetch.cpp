/*
 * Asks Twitch, as a stream starts, which extra versions of the picture to encode, and turns its
 * answer into tracks for the Studio. fetch_twitch_eb_config clears the stored configuration, gets
 * the stream key, refreshes the output report and the video profile, plans how many tracks this
 * computer can run, posts the request and plans again with what Twitch chose. The new
 * configuration is stored last, so each early return leaves the state empty. Failures come back as
 * a notice, not as an error.
 */
#include "engine/studio_host/encodes/twitch_eb_fetch.hpp"

#include <algorithm>
#include <thread>
#include <utility>
#include <variant>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "core/model/connector_error.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/engine.hpp"
#include "engine/env_config.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/encodes/studio_output_settings.hpp"
#include "golive/plan/twitch_eb_tracks.hpp"

namespace corvalith::engine {

namespace {

namespace eb = golive::twitch_eb;

constexpr base::LogTarget kLog{"corvalith::engine::studio_host"};
constexpr std::string_view kOff = "Enhanced Broadcasting is off: ";
constexpr std::string_view kClientVersion = "4.1.1";
// Counts the main picture too, as does maximum_video_tracks in the request.
constexpr std::uint32_t kMostVideoTracks = 5;

// The reason must bring its own full stop; nothing is added after it.
TwitchEbStart off(std::string_view why) { return {.tracks = {}, .notice = std::string(kOff) + std::string(why)}; }

// Twitch offers it for its main picture only, so the platform needn't be asked.
bool wants_enhanced(const golive::GoLiveConfig& config) {
  return std::any_of(config.destinations.begin(), config.destinations.end(), [](const golive::DestinationConfig& d) {
    return d.enabled && d.enhanced && !d.light && d.canvas != golive::DestinationCanvas::Vertical;
  });
}

// The standard lets hardware_concurrency return 0 when the count isn't known, so at least one is
// reported.
std::uint32_t processor_count() { return std::max(std::thread::hardware_concurrency(), 1U); }

// The computer as Twitch's service knows how to weigh it.
json::Value capabilities(std::uint32_t cores) {
  return json::Value{{"cpu", json::Value{{"logical_cores", cores}, {"physical_cores", cores}}},
                     {"system", json::Value{{"name", "windows"}, {"bits", 64}, {"arm", false}}}};
}

// A set scale is the size that gets encoded, so it goes before the canvas size. Twitch's versions
// are compared with this height.
std::pair<std::uint32_t, std::uint32_t> output_size(const studio::StudioSettings& s) {
  if (s.scale) return {(*s.scale)[0], (*s.scale)[1]};
  return {s.width, s.height};
}

}  // namespace

// The client is held by reference and the service as a view, so both must outlive the task; the
// body and the key are its own.
async::Task<std::expected<eb::Config, std::string>> post_twitch_eb_request(const connector::http::Client& client,
                                                                          std::string_view service, std::string body,
                                                                          std::string stream_key,
                                                                          std::chrono::milliseconds limit) {
  connector::http::Request request{.method = "POST",
                                   .url = std::string(service) + std::string(eb::kConfigurationPath),
                                   .headers = {{"Content-Type", "application/json"}},
                                   .body = std::move(body),
                                   .timeout = limit};
  auto sending = client.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer) co_return std::unexpected(std::move(answer.error().text));
  // The body is read before the status is looked at, so a 400 that carries Twitch's own words
  // passes them on. Only a body that can't be read together with a status outside 200 to 299
  // becomes "HTTP 503"; with a 200 the reader's text is used.
  auto config = eb::parse_twitch_eb_answer(answer->body, stream_key);
  if (config) co_return std::move(*config);
  const bool refused = answer->status < 200 || answer->status > 299;
  if (refused && std::holds_alternative<eb::eb_error::Unreadable>(config.error())) {
    co_return std::unexpected("HTTP " + std::to_string(answer->status));
  }
  co_return std::unexpected(eb::to_text(config.error()));
}

// From versions of 1080, 720 and 480 lines, an output height of 1080 keeps the last two, and an
// output height of 720 keeps only 480.
std::vector<ziroraraz::ExtraQuality> encode_bitrate_for(const eb::Config& answer, std::uint32_t output_height) {
  std::vector<ziroraraz::ExtraQuality> out;
  for (const auto& step : golive::renditions_from_outputs(answer.qualities, output_height)) {
    out.push_back({.width = step.width, .height = step.height, .scaling = 0, .kbps = step.kbps});
  }
  return out;
}

async::Task<TwitchEbStart> fetch_twitch_eb_config(const Engine& engine, const studio::StudioSettings& settings) {
  GoLiveState& state = engine.golive();
  // Whatever this start ends with, a configuration of an earlier stream no longer holds.
  state.twitch_eb_config.set(std::nullopt);
  // Not being asked for isn't a failure, so there is no notice.
  if (!wants_enhanced(golive_config_clone(state))) co_return TwitchEbStart{};

  const auto twitch = engine.connectors().connector_for(core::Platform::Twitch);
  if (!twitch) co_return off("connect Twitch in Settings, Accounts.");
  auto preparing = twitch->prepare_ingest();
  auto ingest = co_await std::move(preparing);
  if (!ingest) {
    co_return off("Twitch's stream key couldn't be read (" + core::connector_error_text(ingest.error()) + ").");
  }
  const std::uint32_t cores = processor_count();

  // A Studio without a report leaves the cached one, which the plan reads.
  auto refreshing = refresh_studio_output_info(engine);
  (void)co_await std::move(refreshing);
  auto reading = read_studio_output_settings(engine);
  const golive::VideoProfile profile = co_await std::move(reading);
  // The destinations are cloned again after the waits, so the plan takes them as they are now. The
  // budget has to be read after the refresh above, or it would rest on the older report.
  const auto input = plan_input_for_config(engine, golive_config_clone(state), encode_budget_input(engine), profile);
  const auto planned = golive::plan_twitch_eb_tracks(input);

  const auto size = output_size(settings);
  // The track limit is the plan's count held between 1 and 5, or 5 when the plan gives none: a
  // main picture with three lower versions asks for 4. A frame rate of 0 is sent as 1, to keep the
  // fraction above zero. Canvas and output carry the same size, the scaled one when a scale is
  // set.
  const eb::Request request{.authentication = ingest->key,
                            .version = std::string(kClientVersion),
                            .supported_codecs = {"h264"},
                            .maximum_video_tracks = planned ? std::clamp(*planned, 1U, kMostVideoTracks)
                                                            : kMostVideoTracks,
                            .capabilities = capabilities(cores),
                            .framerate_numerator = std::max(settings.fps, 1U),
                            .framerate_denominator = 1,
                            .width = size.first,
                            .height = size.second,
                            .canvas_width = size.first,
                            .canvas_height = size.second,
                            .vod_track_audio = settings.twitch_vod_track != 0};
  const connector::http::Client client({.user_agent = connector::http::product_user_agent(),
                                        .total_timeout = kTwitchEbRequestLimit,
                                        .ca_bundle = engine.env().ca_bundle});
  auto posting = post_twitch_eb_request(client, engine.env().twitch.ingest,
                                        json::value_to_text(eb::build_twitch_eb_request(request)), ingest->key,
                                        kTwitchEbRequestLimit);
  auto answer = co_await std::move(posting);
  if (!answer) co_return off(answer.error() + ".");

  // The limit in the request doesn't bind the answer: told 1, the service may still send three
  // versions. So the versions it chose are planned again beside the saved destinations, and if
  // they don't fit, none is used.
  const auto asked = golive::studio_encode_profile(answer->qualities, input.main_profile);
  if (asked && !golive::plan_with_twitch_eb(input, *asked)) {
    co_return off("this PC can't run all the versions Twitch asked for at once.");
  }
  TwitchEbStart out;
  // The tracks, the log line and the notice all read the answer, so they come before the move that
  // stores it. The log adds one for the main picture, which isn't among the tracks.
  out.tracks = encode_bitrate_for(*answer, size.second);
  // The answer's address carries the stream key, so only its id is logged.
  base::log_info(kLog, "Twitch Enhanced Broadcasting config_id={} tracks={}", answer->config_id,
                 out.tracks.size() + 1);
  if (answer->note) out.notice = "Twitch says: " + *answer->note;
  state.twitch_eb_config.set(std::move(*answer));
  co_return out;
}

}  // namespace corvalith::engine
