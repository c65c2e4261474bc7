// Edits of the saved destination list that every caller makes alike: the
// host part of an address, a new order with
// each destination switched on or off, and taking a destination out with
// every setting that names it. Pure; the callers hold the locks and save.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::golive {

// The text after the first "://" up to "/" or "?" (its first 80 characters),
// none without "://" or when that text is empty.
[[nodiscard]] std::optional<std::string> address_host_part(std::string_view url);

// One destination of a new order, and whether it sends.
struct OrderItem {
  std::string id;
  bool enabled = false;
};
CORVALITH_JSON_RECORD(OrderItem);

// The destinations in the order of `items`, each switched as its item says;
// the refusal's message when the items don't list every destination once.
[[nodiscard]] std::expected<std::vector<DestinationConfig>, std::string> reorder_destinations(
    const GoLiveConfig& config, const std::vector<OrderItem>& items);

// Why a destination can't be removed.
enum class RemovalRefusal : std::uint8_t { NotFound, Platform, LastSending };

// The position of the destination `id`, or why it can't go: none has that id,
// it is a platform's, or it is the last one on a picture that is sending now.
[[nodiscard]] std::expected<std::size_t, RemovalRefusal> check_destination_removal(const GoLiveConfig& config,
                                                                                   std::string_view id,
                                                                                   bool main_live, bool vertical_live);

// The configuration without the destination at `index`: its own options go,
// and no other destination keeps it as its backup or upload protection as the
// first to pause.
[[nodiscard]] GoLiveConfig without_destination(GoLiveConfig config, std::size_t index);

}  // namespace corvalith::golive
