#include "server/routes/studio/query_values.hpp"

namespace corvalith::server {

std::expected<bool, std::string> query_flag(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::unexpected(std::string("provided string was not `true` or `false`"));
}

std::string duplicate_query_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

}  // namespace corvalith::server
