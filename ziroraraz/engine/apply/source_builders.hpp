// How the engine builds a running source of each kind that is not a device: the
// picture it starts with and the feed that brings the next ones. One builder a kind,
// in the order of the kinds (graph/source_kinds.hpp); the devices have none here, as
// they open on a worker (graph_apply.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

// Either may be absent: a still picture needs no feed, a worker's feed draws its first
// picture itself.
struct BuiltSource {
  std::optional<RgbaPicture> first;
  std::shared_ptr<PictureFeed> feed;
};

// The spec's kind must not be a device kind.
[[nodiscard]] EngineResult<BuiltSource> build_source(const std::shared_ptr<EngineShared>& shared, SourceId id,
                                                     const SourceSpec& spec, std::uint64_t now_ns);

}  // namespace corvalith::ziroraraz
