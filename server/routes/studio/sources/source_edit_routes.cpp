// A source's audio settings, and a new filter on a source.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "server/routes/studio/scenes/studio_edit_routes.hpp"

namespace corvalith::server {

namespace {

namespace c = studio::command;

enum class AudioCanvas : std::uint8_t { Main, Vertical };
CORVALITH_JSON_ENUM(AudioCanvas);
CORVALITH_JSON_ENUM_FORM(AudioCanvas, "main", "vertical");

enum class Monitoring : std::uint8_t { Off, OnlyMe, MeAndStream };
CORVALITH_JSON_ENUM(Monitoring);
CORVALITH_JSON_ENUM_FORM(Monitoring, "off", "only_me", "me_and_stream");

// Every member may be absent or null: that setting stays as it is.
struct AudioChange {
  // Unlike the optionals below, this isn't a setting: it picks the picture the patch applies to,
  // and without it that is main.
  AudioCanvas canvas = AudioCanvas::Main;
  std::optional<float> volume_db;
  // False and absent differ: `{"muted":false}` arrives as a set optional and is passed on, while
  // `{}` leaves it unset.
  std::optional<bool> muted;
  std::optional<bool> vertical_linked;
  std::optional<bool> global_main;
  std::optional<bool> global_vertical;
  std::optional<Monitoring> monitor;
  std::optional<float> balance;
  std::optional<std::int64_t> sync_ms;
  std::optional<bool> mono;
  std::optional<bool> push_to_talk;
  std::optional<std::uint32_t> push_to_talk_ms;
  std::optional<bool> push_to_mute;
  std::optional<std::uint32_t> push_to_mute_ms;
  std::optional<bool> mic;
  // An empty list counts as given: `[]` passes an empty list on, where an absent member passes
  // nothing.
  std::optional<std::vector<std::uint32_t>> tracks;
};
CORVALITH_JSON_RECORD(AudioChange);
CORVALITH_JSON_RECORD_FORM(AudioChange, "AudioChange", json::kAllDefault, json::field("canvas", &AudioChange::canvas),
                           json::field("volume_db", &AudioChange::volume_db),
                           json::field("muted", &AudioChange::muted),
                           json::field("vertical_linked", &AudioChange::vertical_linked),
                           json::field("global_main", &AudioChange::global_main),
                           json::field("global_vertical", &AudioChange::global_vertical),
                           json::field("monitor", &AudioChange::monitor), json::field("balance", &AudioChange::balance),
                           json::field("sync_ms", &AudioChange::sync_ms), json::field("mono", &AudioChange::mono),
                           json::field("push_to_talk", &AudioChange::push_to_talk),
                           json::field("push_to_talk_ms", &AudioChange::push_to_talk_ms),
                           json::field("push_to_mute", &AudioChange::push_to_mute),
                           json::field("push_to_mute_ms", &AudioChange::push_to_mute_ms),
                           json::field("mic", &AudioChange::mic), json::field("tracks", &AudioChange::tracks))

// A new filter's (or source's) kind, name and settings.
struct NewSource {
  std::string kind;
  std::string name;
  // The only member that may be left out of the body.
  json::Value settings;
};
CORVALITH_JSON_RECORD(NewSource);
CORVALITH_JSON_RECORD_FORM(NewSource, "NewSource", json::field("kind", &NewSource::kind),
                           json::field("name", &NewSource::name),
                           json::field("settings", &NewSource::settings, json::kDefault))

std::string_view monitoring_word(Monitoring m) {
  // Turns the enum back into the word its JSON form reads, since the patch takes `monitor` as
  // text. The words stand both here and in the form, so a new mode needs the same word in both
  // places.
  switch (m) {
    case Monitoring::Off: return "off";
    case Monitoring::OnlyMe: return "only_me";
    case Monitoring::MeAndStream: return "me_and_stream";
  }
  return "off";
}

// Copies the request's settings into the Studio's patch one by one and keeps unset options unset,
// so untouched settings can be told from changed ones. A member added to `AudioChange` has no
// effect until it is copied here too. The change is taken by value because its track list is moved
// out.
studio::AudioPatch audio_patch(AudioChange change) {
  studio::AudioPatch p;
  p.picture = change.canvas == AudioCanvas::Vertical ? studio::PictureChoice::Vertical : studio::PictureChoice::Main;
  p.volume_db = change.volume_db;
  p.muted = change.muted;
  p.balance = change.balance;
  p.sync_ms = change.sync_ms;
  p.mono = change.mono;
  p.tracks = std::move(change.tracks);
  p.mic = change.mic;
  p.push_to_talk = change.push_to_talk;
  p.push_to_talk_ms = change.push_to_talk_ms;
  p.push_to_mute = change.push_to_mute;
  p.push_to_mute_ms = change.push_to_mute_ms;
  if (change.monitor) p.monitor = std::string(monitoring_word(*change.monitor));
  p.global_main = change.global_main;
  p.global_vertical = change.global_vertical;
  p.vertical_linked = change.vertical_linked;
  return p;
}

}  // namespace

// Waits for the body, then hands the Studio one command with the source's name from the path and
// the patch. A body that can't be read ends the route with its error before a command is built.
// Success carries no content.
async::Task<Response> source_audio_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<AudioChange>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = c::SetSourceAudio{std::move(source), audio_patch(std::move(*body))};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

// Follows the audio route's steps up to the command, but answers with the Studio's JSON value.
async::Task<Response> source_filter_add_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<NewSource>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // A null is replaced with `{}`, so the command carries an object rather than a null.
  if (body->settings.is_null()) body->settings = json::Value::object();
  // The empty second member means no scene item: the filter goes on the source itself.
  studio::FilterTarget target{std::move(source), std::nullopt};
  studio::StudioCommand command = c::AddFilter{std::move(target), std::move(body->kind),
                                                                  std::move(body->name), std::move(body->settings)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
