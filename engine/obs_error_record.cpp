/*
 * Turns an OBS failure into the error record a user reads, with one of four codes: unreachable,
 * password, no stream key or refused. The first two are told by the kind of failure and carry
 * fixed texts. The last two are told apart by searching OBS's own text, which also becomes part of
 * the message.
 */
#include "engine/obs_error_record.hpp"

#include <string>
#include <utility>
#include <variant>

namespace corvalith::engine {

namespace {

ErrorRecord unprocessable(std::string code, std::string message, std::string hint) {
  return {ErrorKind::Unavailable, std::move(code), std::move(message), std::move(hint)};
}

}  // namespace

ErrorRecord describe_obs_error(obs::ObsError error) {
  if (error.unreachable()) {
    return unprocessable("obs_unreachable", std::string(obs::kUnreachableText),
                         "Open OBS on this computer, then check Settings, OBS.");
  }
  if (error.sign_in_needed()) {
    return unprocessable("obs_password", std::string(obs::kSignInNeededText),
                         "Open Settings, OBS and use the details OBS shows.");
  }
  // Unreachable and sign-in failures have returned above, so std::get relies on Other being held;
  // with a different alternative it would throw.
  auto text = std::move(std::get<obs::obs_error::Other>(error).text);
  const bool no_key = text.find("stream key") != std::string::npos;
  std::string message = std::string(obs::kOtherPrefix) + text;
  if (no_key) {
    return unprocessable("obs_no_stream_key", std::move(message),
                         "In OBS open Settings, Stream and connect your account or paste the stream key.");
  }
  return unprocessable("obs_refused", std::move(message), "Check the name in OBS, or pick it again in Studio.");
}

EngineError obs_engine_error(obs::ObsError error) { return {EngineError::Record{describe_obs_error(std::move(error))}}; }

}  // namespace corvalith::engine
