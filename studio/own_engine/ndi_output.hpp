// The program picture sent out on the local network as an NDI source, at the canvas
// rate (at most 120 a second) and size (at least 2 by 2), from a thread of its own
// that never keeps the engine alive. The NDI runtime and the sending loop are the
// Studio services'.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "studio/document/stage.hpp"
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

struct NdiOutput {
  std::string name;
  StopFlag running;  // false once the sending thread has ended, for whatever reason
  StopFlag stop;     // the owner raises it to end the output
  std::thread thread;
  NdiOutput() = default;
  NdiOutput(NdiOutput&&) = default;
  // The output held before ends first.
  NdiOutput& operator=(NdiOutput&& o) noexcept;
  ~NdiOutput();

 private:
  void end();
};

[[nodiscard]] StageResult<NdiOutput> start_ndi_output(Stage& stage, std::string_view name);

}  // namespace corvalith::studio
