/*
 * Turns the window's facts and the machine profile into the report for the encode budget, and
 * gives that report its JSON form. The encoder parameters of stream and recording are worked out
 * first, since they decide whether one encode can serve both and whether a separate one counts.
 * From this follow the extra sessions, and from their number the extra picture rate. The machine's
 * values are copied over as they are.
 */
#include "studio/host/outputs/stream_output_info.hpp"

#include "base/json/form.hpp"
#include "studio/host/outputs/encode_budget_answer.hpp"
#include "studio/lifecycle/encoder_choice.hpp"

namespace corvalith::studio {

using json::field;
using json::kDefault;
using json::kSkipNone;

// Fields without kDefault are the system and the stream's encoder; the optional ones also carry
// kSkipNone. A new field of the struct has to be listed here too, or it is lost on the way through
// JSON.
CORVALITH_JSON_RECORD_FORM(StreamOutputInfo, "StreamOutputInfo", field("os", &StreamOutputInfo::os),
                           field("stream_encoder", &StreamOutputInfo::stream_encoder),
                           field("host_sig", &StreamOutputInfo::host_sig, kDefault),
                           field("encoder_family", &StreamOutputInfo::encoder_family, kDefault | kSkipNone),
                           field("eng", &StreamOutputInfo::eng, kDefault | kSkipNone),
                           field("nv_major", &StreamOutputInfo::nv_major, kDefault | kSkipNone),
                           field("nv_minor", &StreamOutputInfo::nv_minor, kDefault | kSkipNone),
                           field("extra_mpx", &StreamOutputInfo::extra_mpx, kDefault),
                           field("vertical_encodes", &StreamOutputInfo::vertical_encodes, kDefault),
                           field("vertical_width", &StreamOutputInfo::vertical_width, kDefault),
                           field("vertical_height", &StreamOutputInfo::vertical_height, kDefault),
                           field("cores", &StreamOutputInfo::cores, kDefault),
                           field("extra_sessions", &StreamOutputInfo::extra_sessions, kDefault),
                           field("record_shares", &StreamOutputInfo::record_shares, kDefault),
                           field("vertical_on", &StreamOutputInfo::vertical_on, kDefault))

StreamOutputInfo stream_output_info_answer(const StreamOutputFacts& facts, const MachineProfile& machine) {
  const auto& settings = facts.settings;
  const auto stream = output_encoder_params(settings, facts.adjustments, false, 100);
  const auto recording = stream_output_params(settings, facts.adjustments);
  // Holds the reason why the recording needs its own encode, and is empty when it can ride on the
  // stream's.
  const auto why = recording_apart_for(settings, stream, recording, facts.split_visibility);
  const bool stream_software = encoder_class(stream.encoder);
  const bool record_software = encoder_class(recording.encoder);
  // The canvas's rate in millions of pixels a second: 1920 x 1080 at 30 frames gives 62.208.
  const double base = static_cast<double>(settings.width) * settings.height * settings.fps / 1'000'000.0;
  // A recording that already runs counts even if the setting wouldn't start one with the stream.
  const bool recording_wanted = facts.recording_active || settings.record_when_streaming;
  const bool replay_wanted = facts.replay_ok || settings.replay_when_streaming;
  // False in one case: the stream encodes in hardware and the recording in software. The replay
  // buffer is judged by the recording's encoder as well.
  const bool counted = stream_software || !record_software;

  StreamOutputInfo info;
  // A separate recording and a replay buffer each add one, so the number is 0, 1 or 2.
  if (why && recording_wanted && counted) ++info.extra_sessions;
  if (replay_wanted && counted) ++info.extra_sessions;
  info.extra_mpx = base * info.extra_sessions;
  // Sharing needs a recording to share with; without one this stays false although no reason
  // speaks against it.
  info.record_shares = !why && recording_wanted;
  info.vertical_on = facts.vertical_on;
  // The vertical size isn't set here and keeps the struct's 1080 x 1920.
  info.vertical_encodes = facts.vertical_on ? 1 : 0;
  info.stream_encoder = stream.encoder;
  info.os = machine.os;
  info.host_sig = machine.summary;
  info.encoder_family = machine.encoder_family;
  info.eng = machine.eng;
  // The two version numbers are set together or both left empty.
  if (machine.nvidia_driver) {
    info.nv_major = machine.nvidia_driver->first;
    info.nv_minor = machine.nvidia_driver->second;
  }
  info.cores = machine.cores;
  return info;
}

}  // namespace corvalith::studio
