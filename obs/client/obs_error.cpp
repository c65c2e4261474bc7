/*
 * Builds client failures with their texts and reduces them to the three cases of ObsError. A
 * failure starts in one of the ClientFailure factories, passes through obs_request_error or
 * classify_obs_error, and ends as a sentence from obs_error_text. The sorting works partly on the
 * wording of the failure text, so the phrases written here are input to classify_obs_error as well
 * as something to read.
 */
#include "obs/client/obs_error.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "base/overload.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::obs {

namespace {

struct StatusName {
  std::uint16_t code;
  std::string_view name;
};

// Searched from the front by request_status_name, so the ascending order is for the reader only.
// The names end up in the texts that ClientFailure::api builds.
constexpr std::array kStatusNames{
    StatusName{0, "Unknown"},
    StatusName{10, "NoError"},
    StatusName{100, "Success"},
    StatusName{203, "MissingRequestType"},
    StatusName{204, "UnknownRequestType"},
    StatusName{205, "GenericError"},
    StatusName{206, "UnsupportedRequestBatchExecutionType"},
    StatusName{207, "NotReady"},
    StatusName{300, "MissingRequestField"},
    StatusName{301, "MissingRequestData"},
    StatusName{400, "InvalidRequestField"},
    StatusName{401, "InvalidRequestFieldType"},
    StatusName{402, "RequestFieldOutOfRange"},
    StatusName{403, "RequestFieldEmpty"},
    StatusName{404, "TooManyRequestFields"},
    StatusName{500, "OutputRunning"},
    StatusName{501, "OutputNotRunning"},
    StatusName{502, "OutputPaused"},
    StatusName{503, "OutputNotPaused"},
    StatusName{504, "OutputDisabled"},
    StatusName{505, "StudioModeActive"},
    StatusName{506, "StudioModeNotActive"},
    StatusName{600, "ResourceNotFound"},
    StatusName{601, "ResourceAlreadyExists"},
    StatusName{602, "InvalidResourceType"},
    StatusName{603, "NotEnoughResources"},
    StatusName{604, "InvalidResourceState"},
    StatusName{605, "InvalidInputKind"},
    StatusName{606, "ResourceNotConfigurable"},
    StatusName{607, "InvalidFilterKind"},
    StatusName{700, "ResourceCreationFailed"},
    StatusName{701, "ResourceActionFailed"},
    StatusName{702, "RequestProcessingFailed"},
    StatusName{703, "CannotAct"},
};

// No default label, so a compiler that checks enum switches can point out a Kind that was added
// but not handled here.
std::string_view fixed_text(ClientFailure::Kind kind) {
  using K = ClientFailure::Kind;
  switch (kind) {
    case K::BadAddress: return "failed constructing a valid URI";
    case K::Connect: return "failed to connect to the obs-websocket plugin";
    case K::ConnectTimeout: return "timeout happened before the connection could be established";
    case K::Handshake: return "failed to execute the handshake with obs-websocket";
    case K::Serialize: return "failed to serialize message";
    case K::Send: return "failed to send message to the obs-websocket plugin";
    case K::SendClosed: return "send side is closed";
    case K::Deserialize: return "the response message could not be deserialized";
    case K::CustomSerialize: return "failed to serialize custom data";
    case K::CustomNotObject: return "custom data must serialize into a JSON object";
    case K::NotConnected: return "currently not connected to obs-websocket";
    // The texts for Api and the version kinds carry a number or a version, so their own factories
    // build them. Passing one of these kinds to of() gives an empty text.
    case K::Api:
    case K::UnknownFlags:
    case K::ObsVersion:
    case K::WebsocketVersion:
    case K::RpcVersion: break;
  }
  return "";
}

// Shared wording for a refused name: kind "scene" and name "Intro" give: OBS has no scene called
// "Intro". The name goes through base::take_chars with 80, so a long one doesn't flood the
// message.
ObsError missing(std::string_view kind, std::string_view name) {
  return obs_error::Other{fmt::format("OBS has no {} called \"{}\".", kind, base::take_chars(name, 80))};
}

}  // namespace

ClientFailure ClientFailure::of(Kind kind) { return ClientFailure{kind, std::string(fixed_text(kind)), {}, {}}; }

// Keeps the number in status beside the text, because callers compare status and not the name. For
// 600 the text is "API error: ResourceNotFound".
ClientFailure ClientFailure::api(std::uint16_t status) {
  return ClientFailure{Kind::Api, "API error: " + request_status_name(status), status, {}};
}

// An empty close_code is allowed. classify_obs_error looks at it to tell a refused sign-in, 4009,
// from other failed handshakes.
ClientFailure ClientFailure::handshake(std::optional<std::uint16_t> close_code) {
  auto f = of(Kind::Handshake);
  f.close_code = close_code;
  return f;
}

ClientFailure ClientFailure::version(Kind kind, std::string_view found, std::string_view required) {
  const std::string_view what = kind == Kind::ObsVersion ? "obs studio version " : "obs-websocket version ";
  return ClientFailure{kind, fmt::format("{}{} doesn't match required {}", what, found, required), {}, {}};
}

ClientFailure ClientFailure::rpc_version(std::int64_t negotiated) {
  return ClientFailure{Kind::RpcVersion,
                       fmt::format("RPC version 1 requested, but server negotiated version {}", negotiated), {}, {}};
}

ClientFailure ClientFailure::unreadable(std::string text) {
  return ClientFailure{Kind::Deserialize, std::move(text), {}, {}};
}

std::string request_status_name(std::uint16_t code) {
  for (const auto& s : kStatusNames) {
    if (s.code == code) return std::string(s.name);
  }
  // A code outside the table still gives a usable text: 999 becomes "999".
  return std::to_string(code);
}

std::string obs_error_text(const ObsError& error) {
  return std::visit(base::Overload{
                        [](const obs_error::Unreachable&) { return std::string(kUnreachableText); },
                        [](const obs_error::SignInNeeded&) { return std::string(kSignInNeededText); },
                        [](const obs_error::Other& o) { return std::string(kOtherPrefix) + o.text; },
                    },
                    static_cast<const ObsError::variant&>(error));
}

// The order of the tests matters. The fixed handshake text contains "handshake", so without the
// close code test first, a handshake closed with 4009 would come out as Unreachable.
ObsError classify_obs_error(ClientFailure failure) {
  if (failure.kind == ClientFailure::Kind::Handshake && failure.close_code == 4009) return obs_error::SignInNeeded{};
  const std::string lower = base::to_lower(failure.text);
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (has("authentication") || has("4009")) return obs_error::SignInNeeded{};
  // Matches fixed texts such as "failed to connect to the obs-websocket plugin" and "send side is
  // closed". Rewording those texts can move a failure into Other.
  if (has("connect") || has("timeout") || has("closed") || has("handshake")) return obs_error::Unreachable{};
  // The search ran on a lowercased copy, so the text passed on keeps its capitals.
  return obs_error::Other{std::move(failure.text)};
}

ObsError obs_request_error(ClientFailure failure, std::string_view kind, std::string_view name) {
  // An empty status never equals 600, so failures without a request status go on to the general
  // sorting.
  if (failure.status == kStatusResourceNotFound) return missing(kind, name);
  return classify_obs_error(std::move(failure));
}

ObsError obs_scene_or_source_error(ClientFailure failure, std::string_view name) {
  return obs_request_error(std::move(failure), "scene or source", name);
}

}  // namespace corvalith::obs
