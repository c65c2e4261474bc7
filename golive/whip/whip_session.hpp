// One attempt to publish to a WHIP endpoint: the address checked, the local
// address toward the server found, the media socket opened, the offer posted
// with the bearer token, the answer applied, then the media sender until the
// stream ends or the connection fails. A resource the server named is
// deleted in the background however the attempt ends after the answer.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "golive/direct/direct_outcome.hpp"
#include "golive/direct/whip_address.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::golive {

async::Task<DirectOutcome> whip_session(const DirectDestination& destination, MediaHub& hub, StatusWriter& status,
                                        std::uint64_t generation);

// The IP address this computer reaches the host from: the first address of a
// lookup of at most 5 s, through a connected UDP socket; none on any failure.
async::Task<std::optional<IpAddress>> local_address_toward(std::string host, std::uint16_t port);

struct WhipAnswer {
  std::string sdp;
  std::optional<WhipUrl> resource;
};

// The POST of the offer within 10 s: Unreachable, TimedOut, Broken, or
// Refused with the status's sentence.
async::Task<std::expected<WhipAnswer, LinkError>> post_whip_offer(std::string offer, WhipUrl url, std::string key,
                                                                  std::string host);

}  // namespace corvalith::golive
