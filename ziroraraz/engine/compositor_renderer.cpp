#include "ziroraraz/engine/engine_renderer.hpp"

namespace corvalith::ziroraraz {

// The compositor's implementation is not part of this build yet; until it is, the
// engine cannot draw and says so instead of starting without pictures.
EngineResult<std::shared_ptr<EngineRenderer>> make_compositor_renderer(const EngineParams&) {
  return std::unexpected(engine_errors::NoGraphicsCard{"the compositor isn't part of this build yet"});
}

}  // namespace corvalith::ziroraraz
