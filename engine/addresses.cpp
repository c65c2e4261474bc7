/*
 * Sets up the data folder and trims the server's base URL before storing it.
 */
#include "engine/addresses.hpp"

#include <utility>

namespace corvalith::engine {

EngineAddresses::EngineAddresses(std::optional<std::filesystem::path> data_folder)
    : data_folder_(std::move(data_folder)) {}

// An address made only of slashes is stored empty.
void EngineAddresses::set_server_base_url(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  server_base_url_.set(std::string(url));
}

}  // namespace corvalith::engine
