#include "studio/lifecycle/studio_output.hpp"

#include <utility>

#include "base/log.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
}

StudioOutput::StudioOutput(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::OutputId id,
                           std::filesystem::path file)
    : engine_(std::move(engine)), id_(id), file_(std::move(file)) {}

StudioOutput::StudioOutput(StudioOutput&& o) noexcept
    : engine_(std::move(o.engine_)), id_(std::exchange(o.id_, 0)), file_(std::move(o.file_)),
      started_at_(o.started_at_) {}

StudioOutput& StudioOutput::operator=(StudioOutput&& o) noexcept {
  if (this != &o) {
    stop();
    engine_ = std::move(o.engine_);
    id_ = std::exchange(o.id_, 0);
    file_ = std::move(o.file_);
    started_at_ = o.started_at_;
  }
  return *this;
}

StudioOutput::~StudioOutput() { stop(); }

bool StudioOutput::active() const {
  if (!engine_) return false;
  auto status = engine_->output_status(id_);
  return status && !status->failure;
}

std::optional<std::string> StudioOutput::failure_text() const {
  if (!engine_) return std::nullopt;
  return engine_->output_failure_text(id_);
}

void StudioOutput::stop() {
  auto engine = std::exchange(engine_, nullptr);
  if (!engine) return;
  if (auto stopped = engine->stop_output(id_); !stopped) {
    base::log_warn(kTarget, "an output didn't stop cleanly error={}", ziroraraz::to_text(stopped.error()));
  }
}

std::expected<bool, std::string> StudioOutput::set_bitrate(std::uint32_t kbps) {
  if (!engine_) return std::unexpected(std::string("The output has stopped."));
  auto taken = engine_->set_output_bitrate(id_, kbps);
  if (!taken) return std::unexpected(ziroraraz::to_text(taken.error()));
  return *taken;
}

}  // namespace corvalith::studio
