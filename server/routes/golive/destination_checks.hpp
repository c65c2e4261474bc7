// The checks of a new destination's members before anything is locked: each
// refusal names its member and says what is allowed.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/golive_config/golive_config_ops.hpp"
#include "server/routes/golive/golive_bodies.hpp"

namespace corvalith::server {

// White space or a control character anywhere in the text.
[[nodiscard]] bool has_blank_or_control(std::string_view text);

// A host part that is missing or carries a user name.
[[nodiscard]] bool host_part_missing_or_has_user(const std::optional<std::string>& host);

// The destination as it is stored, or the refusal's message.
[[nodiscard]] std::expected<engine::NewDestination, std::string> check_new_destination(GoLiveDestinationCreate body);

}  // namespace corvalith::server
