/*
 * Turns queued pictures into smaller copies on a worker thread. A job travels through the channel
 * to the worker, which converts it without holding a lock and takes the results' mutex just to
 * append the result and raise the count. The worker has its own reference to the results, so the
 * list stays valid for it whatever the owner lets go of.
 */
#include "ziroraraz/engine/outputs/delay_conversion.hpp"

#include <system_error>
#include <variant>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/engine/picture_checks.hpp"
#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

std::uint64_t pixel_bytes(const SourcePicture& p) {
  return std::visit(
      [](const auto& v) -> std::uint64_t {
        if constexpr (requires { v.data; }) {
          return v.data.size();
        } else {
          // A picture with a null buffer counts as 0 bytes.
          return v.bytes ? v.bytes->size() : 0;
        }
      },
      p);
}

}  // namespace

DelayResult convert_delay_job(DelayJob job) {
  DelayResult r{convert_screen_picture(std::move(job.picture)), job.source, job.time_ns, 0};
  if (const auto* rgba = std::get_if<RgbaPicture>(&r.picture); rgba != nullptr && rgba->bytes) {
    if (auto nv12 = rgba_to_nv12(rgba->width, rgba->height, *rgba->bytes)) {
      // The new picture is built in full before the assignment destroys the one `rgba` points
      // into, so its width and height can still be read here.
      r.picture = Nv12Picture{std::move(*nv12), rgba->width, rgba->height, true, false};
    }
  }
  r.bytes = pixel_bytes(r.picture);
  return r;
}

void run_delay_conversion(ChannelReceiver<DelayJob> jobs, std::shared_ptr<DelayResults> results) {
  while (auto job = jobs.recv()) {
    DelayResult r = convert_delay_job(std::move(*job));
    std::lock_guard guard(results->lock);
    results->list.push_back(std::move(r));
    results->converted++;
  }
}

DelayConversion& DelayConversion::operator=(DelayConversion&& other) noexcept {
  if (this == &other) return *this;
  // The sender has to go before the join, or the old worker would wait for jobs forever. The join
  // has to come before the new handle moves in, since assigning over a joinable std::thread calls
  // std::terminate.
  jobs.reset();
  if (thread.joinable()) thread.join();
  jobs = std::move(other.jobs);
  results = std::move(other.results);
  thread = std::move(other.thread);
  return *this;
}

DelayConversion::~DelayConversion() {
  jobs.reset();
  if (thread.joinable()) thread.join();
}

DelayConversion start_delay_conversion() {
  auto [sender, receiver] = make_channel<DelayJob>(kDelayJobsWaiting);
  DelayConversion c;
  c.jobs = std::move(sender);
  c.results = std::make_shared<DelayResults>();
  try {
    c.thread = std::thread([receiver = std::move(receiver), results = c.results]() mutable {
      async::name_current_thread("corvalith-delay-conv");
      run_delay_conversion(std::move(receiver), std::move(results));
    });
  } catch (const std::system_error& e) {
    // The receiver went with the failed start, so every picture is dropped at the send.
    base::log_warn(kTarget, "the video delay's conversion didn't start why={}", e.what());
  }
  return c;
}

}  // namespace corvalith::ziroraraz
