/*
 * Checks every link field and returns a cleaned copy, or the first problem met. Custom links go
 * first, then the named places, then the schedule line, so that order decides which problem is
 * reported. CORVALITH_TRY leaves the function with the problem when a field check fails.
 */
#include "core/links/links.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "core/links/link_fields.hpp"

namespace corvalith::core {

std::expected<CreatorLinks, LinkProblem> validate_creator_links(CreatorLinks links) {
  using K = LinkProblem::Kind;
  // Counts blank entries too, so seven empty rows are refused although they would be dropped
  // below.
  if (links.custom.size() > 6) return std::unexpected(LinkProblem{"custom", K::TooManyCustom});
  std::vector<CustomLink> custom;
  for (std::size_t i = 0; i < links.custom.size(); ++i) {
    // Uses the index in the caller's list, which stays right for the reported field even after
    // blank entries are skipped.
    const std::string label_field = fmt::format("custom.{}.label", i);
    const std::string value_field = fmt::format("custom.{}.value", i);
    CORVALITH_TRY(auto label, check_link_field(label_field, links.custom[i].label, 40, std::nullopt));
    CORVALITH_TRY(auto value, check_link_field(value_field, links.custom[i].value, 120, "custom"));
    // Both parts blank means an unused row; only one blank is a problem.
    if (!label && !value) continue;
    if (!label) return std::unexpected(LinkProblem{label_field, K::NoLabel});
    if (!value) return std::unexpected(LinkProblem{value_field, K::NoLink});
    custom.push_back({std::move(*label), std::move(*value)});
  }
  links.custom = std::move(custom);
  // Each name serves both as the field path in a problem and as the link kind. The pointers lead
  // into `links`, so results are written in place.
  const std::pair<std::string_view, std::optional<std::string>*> slots[] = {
      {"twitch", &links.twitch},       {"youtube", &links.youtube}, {"kick", &links.kick},
      {"facebook", &links.facebook},   {"discord", &links.discord}, {"instagram", &links.instagram},
      {"x", &links.x},                 {"tiktok", &links.tiktok},   {"website", &links.website}};
  for (auto [name, slot] : slots) {
    CORVALITH_TRY(*slot, check_optional_link_field(name, *slot, name));
  }
  // No kind is passed because this is free text, so only control characters and length are tested.
  CORVALITH_TRY(links.schedule_text, check_optional_link_field("schedule_text", links.schedule_text, std::nullopt));
  return links;
}

}  // namespace corvalith::core
