// The check and cleaning of the streamer's links before they are stored:
// at most six custom links, each field's text tested for its kind, blanks
// turned into absence.
#pragma once

#include <expected>
#include <string>

#include "core/links/creator_links.hpp"
#include "core/links/link_fields.hpp"

namespace corvalith::core {

[[nodiscard]] std::expected<CreatorLinks, LinkProblem> validate_creator_links(CreatorLinks links);

}  // namespace corvalith::core
