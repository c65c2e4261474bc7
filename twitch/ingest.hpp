// The stream key (asked of Twitch on every call) and an RTMPS ingest address
// from Twitch's ingest directory, kept for an hour; when the directory can't
// be read the last address is answered, else the built-in default, so a
// directory outage never fails going live.
#pragma once

#include <string>

#include "connector/connector.hpp"
#include "twitch/helix.hpp"

namespace corvalith::twitch {

inline constexpr std::string_view kDefaultIngest = "rtmps://live.twitch.tv:443/app";

[[nodiscard]] connector::Op<connector::IngestTarget> prepare_ingest(const Helix& helix, std::string user_id);

}  // namespace corvalith::twitch
