#include "core/links/links.hpp"

#include <fmt/format.h>

#include "core/links/link_fields.hpp"

namespace corvalith::core {

std::expected<CreatorLinks, std::string> validate_creator_links(CreatorLinks links) {
  if (links.custom.size() > 6) return std::unexpected("custom: add at most 6 custom links.");
  std::vector<CustomLink> custom;
  for (std::size_t i = 0; i < links.custom.size(); ++i) {
    const std::string label_field = fmt::format("custom.{}.label", i);
    const std::string value_field = fmt::format("custom.{}.value", i);
    auto label = check_link_field(label_field, links.custom[i].label, 40, std::nullopt);
    if (!label) return std::unexpected(std::move(label.error()));
    auto value = check_link_field(value_field, links.custom[i].value, 120, "custom");
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*label && !*value) continue;
    if (!*label) return std::unexpected(label_field + ": enter a label.");
    if (!*value) return std::unexpected(value_field + ": enter a link or handle.");
    custom.push_back({std::move(**label), std::move(**value)});
  }
  links.custom = std::move(custom);
  const std::pair<std::string_view, std::optional<std::string>*> slots[] = {
      {"twitch", &links.twitch},       {"youtube", &links.youtube}, {"kick", &links.kick},
      {"facebook", &links.facebook},   {"discord", &links.discord}, {"instagram", &links.instagram},
      {"x", &links.x},                 {"tiktok", &links.tiktok},   {"website", &links.website}};
  for (auto [name, slot] : slots) {
    auto clean = check_optional_link_field(name, *slot, name);
    if (!clean) return std::unexpected(std::move(clean.error()));
    *slot = std::move(*clean);
  }
  auto schedule = check_optional_link_field("schedule_text", links.schedule_text, std::nullopt);
  if (!schedule) return std::unexpected(std::move(schedule.error()));
  links.schedule_text = std::move(*schedule);
  return links;
}

}  // namespace corvalith::core
