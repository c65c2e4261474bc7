/*
 * Works out edits of the destination list from a configuration and a request, and hands back a
 * result or a refusal while the caller's configuration stays as it was. Destinations are matched
 * by id throughout. A removal takes two steps: the check yields a position, and the removal then
 * takes that position, so both must see the same list with no edit in between. Reordering is a
 * single step that either returns a full new list or refuses as a whole.
 */
#include "golive/destination_edits.hpp"

#include <algorithm>
#include <set>

#include "base/json/form.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive {

CORVALITH_JSON_RECORD_FORM(OrderItem, "OrderItem", json::kDenyUnknown, json::field("id", &OrderItem::id),
                           json::field("enabled", &OrderItem::enabled))

std::optional<std::string> address_host_part(std::string_view url) {
  const std::string_view text = base::trim(url);
  const auto scheme = text.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?"));
  if (rest.empty()) return std::nullopt;
  return std::string(base::take_chars(rest, 80));
}

std::expected<std::vector<DestinationConfig>, std::string> reorder_destinations(const GoLiveConfig& config,
                                                                                const std::vector<OrderItem>& items) {
  // Equal counts, together with the checks below for unknown and repeated ids, make the items an
  // exact rearrangement, so no destination can get lost in a reorder.
  if (items.size() != config.destinations.size()) {
    return std::unexpected("destinations: list every destination once, in the new order.");
  }
  std::vector<DestinationConfig> out;
  // Holds views into the items' ids, which is sound because `items` outlives the set.
  std::set<std::string_view> seen;
  for (const OrderItem& item : items) {
    const auto found = std::ranges::find(config.destinations, item.id, &DestinationConfig::id);
    if (found == config.destinations.end()) {
      return std::unexpected("destinations: no destination \"" + std::string(base::take_chars(item.id, 40)) + "\".");
    }
    if (!seen.insert(item.id).second) return std::unexpected("destinations: each destination only once.");
    // The saved entry is copied whole and only its switch is changed, so a request can't alter
    // other settings.
    out.push_back(*found);
    out.back().enabled = item.enabled;
  }
  return out;
}

std::expected<std::size_t, RemovalRefusal> check_destination_removal(const GoLiveConfig& config, std::string_view id,
                                                                     bool main_live, bool vertical_live) {
  const auto& list = config.destinations;
  const auto found = std::ranges::find(list, id, &DestinationConfig::id);
  if (found == list.end()) return std::unexpected(RemovalRefusal::NotFound);
  if (found->kind != DestinationKind::Custom) return std::unexpected(RemovalRefusal::Platform);
  // Each picture has its own live flag, so a destination on the vertical picture can go while only
  // the main one is sending.
  const bool live = found->canvas == DestinationCanvas::Main ? main_live : vertical_live;
  if (found->enabled && live) {
    // Another destination counts only if it is switched on and sends the same picture. Comparing
    // addresses leaves out the found entry itself. A destination that is switched off, or whose
    // picture isn't live, skips this test and may go even as the last one.
    const bool another = std::ranges::any_of(list, [&](const DestinationConfig& d) {
      return &d != &*found && d.enabled && d.canvas == found->canvas;
    });
    if (!another) return std::unexpected(RemovalRefusal::LastSending);
  }
  return static_cast<std::size_t>(found - list.begin());
}

GoLiveConfig without_destination(GoLiveConfig config, std::size_t index) {
  // The id is copied because erasing shifts the later entries into this place, and the steps below
  // still need it. at() throws for a position outside the list.
  const std::string id = config.destinations.at(index).id;
  config.destinations.erase(config.destinations.begin() + static_cast<std::ptrdiff_t>(index));
  config.advanced.per.erase(id);
  for (auto& [other, options] : config.advanced.per) {
    if (options.backup == id) options.backup.reset();
  }
  if (config.advanced.rules.first_to_pause == id) config.advanced.rules.first_to_pause.reset();
  return config;
}

}  // namespace corvalith::golive
