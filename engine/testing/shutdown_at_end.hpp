// Tests only: an engine started as the program starts it is shut down as the
// program quits when the test's scope ends, so that its tasks end and let it go.
//
//   EngineRef engine = ...engine_start(...)...;
//   const testing::ShutdownAtEnd quit(engine);   // declared after the runtime
#pragma once

#include "engine/engine.hpp"
#include "engine/start/shutdown.hpp"

namespace corvalith::engine::testing {

class ShutdownAtEnd {
 public:
  explicit ShutdownAtEnd(const EngineRef& engine) : engine_(engine) {}
  ShutdownAtEnd(const ShutdownAtEnd&) = delete;
  ShutdownAtEnd& operator=(const ShutdownAtEnd&) = delete;
  ~ShutdownAtEnd() {
    if (engine_) engine_shutdown(*engine_);
  }

 private:
  const EngineRef& engine_;
};

}  // namespace corvalith::engine::testing
