/*
 * Turns obs-websocket text into checked values and builds the message text and close frames that
 * go back, holding no state of its own. read_envelope splits a received text into `op` and `d`,
 * and that `d` is what read_identify and read_subscriptions take. A failed check comes back as an
 * ObswsClose, which close_frame turns into the code and reason to send.
 */
#include "server/obsws/obsws_messages.hpp"

#include <utility>

#include "base/json/json.hpp"

namespace corvalith::server {

ObswsCloseFrame close_frame(ObswsClose why) {
  switch (why) {
    case ObswsClose::NotText: return {4002, "Only JSON text messages are taken."};
    case ObswsClose::NotJson: return {4002, "That wasn't JSON."};
    case ObswsClose::NoOpOrD: return {4003, "A message needs `op` and `d`."};
    case ObswsClose::NoRpcVersion: return {4003, "Identify needs `rpcVersion`."};
    case ObswsClose::BadSubscriptions: return {4004, "eventSubscriptions is a number."};
    case ObswsClose::UnknownOp: return {4006, "Unknown op code."};
    case ObswsClose::IdentifyTimeout: return {4007, "Identify within 10 seconds."};
    case ObswsClose::IdentifyFirst: return {4007, "Identify first."};
    case ObswsClose::AlreadyIdentified: return {4008, "Already identified."};
    case ObswsClose::AuthenticationFailed: return {4009, "Authentication failed."};
    case ObswsClose::RpcVersion: return {4010, "This speaks RPC version 1."};
    case ObswsClose::SettingsChanged: return {4011, "The settings changed."};
  }
  // Each enumerator returns above, so this is reached just by a value cast from outside the enum.
  return {4011, "The settings changed."};
}

bool is_whole_count(const json::Value& v) {
  if (v.is_number_unsigned()) return true;
  // A whole number may also be held as signed, for example when built from an int, so the sign is
  // checked here; -1 fails.
  return v.is_number_integer() && v.get<std::int64_t>() >= 0;
}

std::string obsws_message_text(ObswsOp op, json::Value d) {
  json::Value message = json::Value::object();
  message["op"] = static_cast<std::uint64_t>(op);
  message["d"] = std::move(d);
  return json::value_to_text(message);
}

json::Value hello_data(std::string_view program_version, std::string_view challenge, std::string_view salt) {
  return json::Value{{"obsStudioVersion", std::string(program_version)},
                     {"obsWebSocketVersion", std::string(kObswsVersion)},
                     {"rpcVersion", 1},
                     {"authentication", json::Value{{"challenge", std::string(challenge)}, {"salt", std::string(salt)}}}};
}

std::expected<ObswsEnvelope, ObswsClose> read_envelope(std::string_view text) {
  auto parsed = json::parse_value(text);
  if (!parsed) return std::unexpected(ObswsClose::NotJson);
  const json::Value& v = *parsed;
  if (!v.is_object()) return std::unexpected(ObswsClose::NoOpOrD);
  auto op = v.find("op");
  auto d = v.find("d");
  if (op == v.end() || d == v.end() || !is_whole_count(*op)) return std::unexpected(ObswsClose::NoOpOrD);
  // `parsed` ends with this call, so `d` is copied into the envelope.
  return ObswsEnvelope{op->get<std::uint64_t>(), *d};
}

std::expected<std::string, ObswsClose> read_identify(const json::Value& d) {
  if (!d.is_object()) return std::unexpected(ObswsClose::NoRpcVersion);
  auto rpc = d.find("rpcVersion");
  if (rpc == d.end() || !is_whole_count(*rpc)) return std::unexpected(ObswsClose::NoRpcVersion);
  // Version 0 is well formed but refused, with its own close; 2 or higher passes.
  if (rpc->get<std::uint64_t>() == 0) return std::unexpected(ObswsClose::RpcVersion);
  auto auth = d.find("authentication");
  // A missing answer and one of another type give the same empty text; neither closes here.
  if (auth == d.end() || !auth->is_string()) return std::string();
  return auth->get<std::string>();
}

std::expected<std::uint64_t, ObswsClose> read_subscriptions(const json::Value& d) {
  if (!d.is_object()) return kObswsAllEvents;
  auto subs = d.find("eventSubscriptions");
  if (subs == d.end() || subs->is_null()) return kObswsAllEvents;
  if (!is_whole_count(*subs)) return std::unexpected(ObswsClose::BadSubscriptions);
  // 65535 & 2047 gives 2047 and 4 stays 4. A given 0 stays 0 and so means no events, unlike a
  // missing member.
  return subs->get<std::uint64_t>() & kObswsAllEvents;
}

}  // namespace corvalith::server
