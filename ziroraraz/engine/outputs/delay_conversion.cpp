#include "ziroraraz/engine/outputs/delay_conversion.hpp"

#include <string>
#include <system_error>

#include "base/async/thread_name.hpp"
#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::ziroraraz {

DelayPicture to_cpu_picture(DelayPicture picture) {
  auto* mapped = std::get_if<delay_picture::Mapped>(&picture);
  if (mapped == nullptr) return picture;
  delay_picture::Rgba out{{}, mapped->width, mapped->height};
  if (mapped->bgra) {
    const auto& in = *mapped->bgra;
    out.bytes.resize(in.size() - in.size() % 4);
    for (std::size_t i = 0; i < out.bytes.size(); i += 4) {
      out.bytes[i] = in[i + 2];
      out.bytes[i + 1] = in[i + 1];
      out.bytes[i + 2] = in[i];
      out.bytes[i + 3] = 255;
    }
  }
  return out;  // the read-back goes with `picture`
}

DelayResult convert_delay_job(DelayJob job) {
  DelayResult r{job.key, to_cpu_picture(std::move(job.picture)), 0};
  if (auto* rgba = std::get_if<delay_picture::Rgba>(&r.picture)) {
    if (auto nv12 = rgba_to_nv12(rgba->width, rgba->height, rgba->bytes))
      r.picture = delay_picture::Nv12{std::move(*nv12), rgba->width, rgba->height};
  }
  std::visit(
      [&](const auto& p) {
        if constexpr (requires { p.bytes; }) r.bytes = p.bytes.size();
      },
      r.picture);
  return r;
}

void run_delay_conversion(ChannelReceiver<DelayJob> jobs, std::shared_ptr<DelayResults> results) {
  while (auto job = jobs.recv()) {
    DelayResult r = convert_delay_job(std::move(*job));
    std::lock_guard guard(results->lock);
    results->list.push_back(std::move(r));
  }
}

DelayConversion::~DelayConversion() {
  jobs.reset();
  if (thread.joinable()) thread.join();
}

EngineResult<DelayConversion> start_delay_conversion() {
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
    return std::unexpected(message_error(std::string("the video delay's conversion didn't start (") + e.what() + ")"));
  }
  return c;
}

}  // namespace corvalith::ziroraraz
