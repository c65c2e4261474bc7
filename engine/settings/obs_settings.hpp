// The two OBS documents of the settings table: "obs", how to reach an
// external OBS that the program drives (its password lives in the secret
// store), and "obsws", the program's own obs-websocket server. The server's
// salt and secret are password equivalents and live in the secret store too
// (engine/obsws/obsws_credentials.hpp); a stored "obsws" row that still holds
// them is read and those members are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::engine {

inline constexpr std::uint16_t kObsDefaultPort = 4455;

struct ObsSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = kObsDefaultPort;
  std::optional<bool> manual;  // left out when unset
  bool operator==(const ObsSettings&) const = default;
};
CORVALITH_JSON_RECORD(ObsSettings);

struct ObswsSettings {
  bool enabled = false;
  std::uint16_t port = kObsDefaultPort;
  bool lan = false;  // listen on every interface, not 127.0.0.1 only
  bool operator==(const ObswsSettings&) const = default;
};
CORVALITH_JSON_RECORD(ObswsSettings);

}  // namespace corvalith::engine
