// Opening one publishing session on an RTMP or RTMPS server: the connection,
// the handshake, the connect command and the publish request, each answer
// within 10 s, the stop flag able to end it at any point. Retries, the choice
// of server and the destination's status belong to the caller.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "golive/net/network_links.hpp"
#include "golive/push/push_connection.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::golive {

struct PublishStopped {};
using PublishOutcome = std::variant<PushConnection, PublishStopped, PushError>;

// `network` is the link to send from (none: the system's route). A stop during
// the connection drops it at once; during the negotiation it is closed
// gracefully first.
async::Task<PublishOutcome> open_rtmp_publish(const RtmpTarget& target, const std::string& stream_key,
                                              std::optional<NetworkLink> network, StopReceiver& stop);

}  // namespace corvalith::golive
