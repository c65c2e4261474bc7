// A Studio host's sentence as the program's error: the Studio's own words as the
// message, the status, code and hint from the phrase table beside the Studio's
// texts (studio/host/host_errors.hpp). The one place Studio failures get codes.
#pragma once

#include <string>
#include <utility>

#include "engine/error.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

[[nodiscard]] EngineError describe_studio_error(std::string text);

// The host's answer with its sentence turned into the program's error.
template <class T>
[[nodiscard]] EngineResult<T> from_host(studio::HostResult<T> answer) {
  if (!answer) return std::unexpected(describe_studio_error(std::move(answer.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*answer);
  }
}

}  // namespace corvalith::engine
