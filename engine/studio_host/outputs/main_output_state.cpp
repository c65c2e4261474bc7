/*
 * Judges a group status already read, in order: failed or null, then not an object, then its
 * "error" member.
 */
#include "engine/studio_host/outputs/main_output_state.hpp"

namespace corvalith::engine {

bool main_output_streams(const studio::HostResult<json::Value>& status) {
  if (!status || status->is_null()) return false;
  if (!status->is_object()) return true;
  const auto error = status->find("error");
  return error == status->end() || error->is_null();
}

}  // namespace corvalith::engine
