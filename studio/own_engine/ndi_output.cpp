/*
 * Starts a thread that sends the stage's picture out over NDI and ends that thread again.
 * start_ndi_output gets the running engine first, then checks that the services can do NDI, makes
 * the sender and hands a job to the services' sending loop. The job and the returned NdiOutput
 * share the running and stop flags, which is how the owner and the loop talk across threads.
 */
#include "studio/own_engine/ndi_output.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/async/thread_name.hpp"
#include "base/try.hpp"
#include "studio/own_engine/own_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint32_t kFastestNdiFps = 120;
constexpr std::uint32_t kSmallestNdiSide = 2;

StageError say(std::string text) { return StageError{std::move(text)}; }

}  // namespace

void NdiOutput::end() {
  // A default-made or moved-from output has no joinable thread, so ending it does nothing.
  if (thread.joinable()) {
    // The flag goes up before the join; the other way round, the join would wait for a loop that
    // nobody had told to stop.
    if (stop) stop->store(true);
    thread.join();
  }
}

NdiOutput& NdiOutput::operator=(NdiOutput&& o) noexcept {
  if (this != &o) {
    // Assigning over a std::thread that is still joinable terminates the process, so the old one
    // is joined first.
    end();
    name = std::move(o.name);
    running = std::move(o.running);
    stop = std::move(o.stop);
    thread = std::move(o.thread);
  }
  return *this;
}

NdiOutput::~NdiOutput() { end(); }

StageResult<NdiOutput> start_ndi_output(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto engine, running_engine(stage));
  const auto canvas = stage.canvas;
  const auto& services = stage.studio();
  if (!services.load_ndi_runtime || !services.make_ndi_sender || !services.run_ndi_output) {
    return std::unexpected(say("NDI isn't here yet: Corvalith's NDI support comes with its Studio services."));
  }
  if (auto runtime = services.load_ndi_runtime(); !runtime) return std::unexpected(say(runtime.error()));
  if (name.find('\0') != std::string_view::npos) return std::unexpected(say("an NDI name can't hold a zero byte"));
  auto sender = services.make_ndi_sender(std::string(name));
  if (!sender) return std::unexpected(say(fmt::format("NDI couldn't make a source called \"{}\"", name)));
  NdiOutput out;
  out.name = std::string(name);
  out.running = std::make_shared<std::atomic<bool>>(true);
  out.stop = std::make_shared<std::atomic<bool>>(false);
  // A canvas at 240 frames a second gives a clamped rate of 120, with the canvas's own 240 passed
  // next to it.
  NdiOutputJob job{engine,
                   out.running,
                   out.stop,
                   std::move(*sender),
                   std::clamp<std::uint32_t>(canvas.frame_rate, 1, kFastestNdiFps),
                   canvas.frame_rate,
                   std::max(canvas.width, kSmallestNdiSide),
                   std::max(canvas.height, kSmallestNdiSide)};
  try {
    out.thread = std::thread([job = std::move(job), body = services.run_ndi_output]() mutable {
      async::name_current_thread("corvalith-ndi-out");
      body(std::move(job));
    });
  } catch (const std::system_error& e) {
    return std::unexpected(say(e.what()));
  }
  return out;
}

}  // namespace corvalith::studio
