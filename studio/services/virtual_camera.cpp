#include "studio/services/virtual_camera.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "camshare/camera_layout.hpp"
#include "camshare/camera_reader.hpp"
#include "camshare/camera_writer.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::uint32_t kCameraFps = 30;
constexpr std::uint8_t kCameraScaleFilter = 3;  // the engine's bicubic scaling
constexpr int kLoopbackDevices = 64;

std::mutex g_name_lock;
std::string g_section_name = camshare::kDirectShowSection;

// A v4l2loopback device taking NV12 frames of one size; closed when it goes.
class LoopbackDevice {
 public:
  static std::optional<LoopbackDevice> find(CameraSize size) {
    for (int i = 0; i < kLoopbackDevices; ++i) {
      const auto path = fmt::format("/dev/video{}", i);
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      v4l2_capability cap{};
      const bool loopback = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 &&
                            std::string_view(reinterpret_cast<const char*>(cap.driver)) == "v4l2 loopback";
      v4l2_format format{};
      format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
      format.fmt.pix.width = size.width;
      format.fmt.pix.height = size.height;
      format.fmt.pix.pixelformat = V4L2_PIX_FMT_NV12;
      format.fmt.pix.field = V4L2_FIELD_NONE;
      format.fmt.pix.bytesperline = size.width;
      format.fmt.pix.sizeimage = size.width * size.height * 3 / 2;
      if (loopback && ::ioctl(fd, VIDIOC_S_FMT, &format) == 0) {
        LoopbackDevice d;
        d.fd_ = fd;
        d.path_ = path;
        return d;
      }
      ::close(fd);
    }
    return std::nullopt;
  }
  LoopbackDevice(LoopbackDevice&& o) noexcept
      : fd_(std::exchange(o.fd_, -1)), path_(std::move(o.path_)), joined_(std::move(o.joined_)) {}
  LoopbackDevice& operator=(LoopbackDevice&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(o.fd_, -1);
      path_ = std::move(o.path_);
      joined_ = std::move(o.joined_);
    }
    return *this;
  }
  ~LoopbackDevice() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] const std::string& path() const { return path_; }
  // A device nobody reads refuses the write; the frame is dropped.
  void write_frame(const ziroraraz::Nv12Frame& f) {
    joined_.resize(f.y.size() + f.uv.size());
    std::memcpy(joined_.data(), f.y.data(), f.y.size());
    std::memcpy(joined_.data() + f.y.size(), f.uv.data(), f.uv.size());
    (void)!::write(fd_, joined_.data(), joined_.size());
  }

 private:
  LoopbackDevice() = default;
  int fd_ = -1;
  std::string path_;
  std::vector<std::uint8_t> joined_;
};

}  // namespace

// Shared by the start and the engine's frame sink; the last share lets the section go.
struct CameraFeed {
  std::mutex lock;
  camshare::CameraWriter writer;
  std::optional<LoopbackDevice> loopback;
  std::string section;
  bool every_app = false;
  ~CameraFeed() {
    writer = camshare::CameraWriter();  // stopped, heartbeat 0, unmapped
    camshare::remove_camera_memory(section);
  }
};

namespace {

void camera_frame_sink(CameraFeed& feed, std::uint32_t fps, const ziroraraz::Nv12Frame& frame, std::uint64_t stamp) {
  std::lock_guard guard(feed.lock);
  (void)camshare::camshare_write_frame(feed.writer, frame.width, frame.height, fps, 1, stamp, frame.y, frame.uv,
                                       camshare::now_ms());
  if (feed.loopback) feed.loopback->write_frame(frame);
}

}  // namespace

CameraSize camera_size(std::uint32_t w, std::uint32_t h) {
  if (w == 0 || h == 0) return {camshare::kMaxWidth, camshare::kMaxHeight};
  const double s = std::min({1920.0 / w, 1080.0 / h, 1.0});
  const auto side = [&](std::uint32_t v) {
    const double r = std::clamp(std::round(v * s), 0.0, 4294967295.0);
    const auto even = static_cast<std::uint32_t>(r) & ~1U;
    return even < 3 ? 2U : even;
  };
  return {side(w), side(h)};
}

CameraRate camera_rate(std::uint32_t canvas_fps) {
  const std::uint32_t divisor = std::max<std::uint32_t>(1, (canvas_fps + kCameraFps - 1) / kCameraFps);
  return {divisor, std::max<std::uint32_t>(1, canvas_fps / divisor)};
}

std::string camera_section_name() {
  std::lock_guard guard(g_name_lock);
  return g_section_name;
}

void set_camera_section_name_for_tests(std::string name) {
  std::lock_guard guard(g_name_lock);
  g_section_name = std::move(name);
}

VirtualCameraHandle& VirtualCameraHandle::operator=(VirtualCameraHandle&& o) noexcept {
  if (this != &o) {
    stop();
    engine_ = std::move(o.engine_);
    tap_ = o.tap_;
    every_app_ = o.every_app_;
    running_ = std::exchange(o.running_, false);
    size_ = o.size_;
    loopback_ = std::move(o.loopback_);
  }
  return *this;
}

VirtualCameraHandle::~VirtualCameraHandle() { stop(); }

void VirtualCameraHandle::stop() {
  if (!running_) return;
  running_ = false;
  // The engine drops the sink with the tap, and with it the last share of the feed.
  if (auto engine = engine_.lock()) (void)engine->stop_frame_tap(tap_);
}

std::expected<VirtualCameraHandle, std::string> start_virtual_camera(
    const std::weak_ptr<ziroraraz::MediaEngine>& engine_ref, std::optional<std::string> scene,
    std::uint32_t canvas_width, std::uint32_t canvas_height, std::uint32_t canvas_fps) {
  const auto section = camera_section_name();
  auto memory = camshare::create_camera_memory(section);
  if (!memory) return std::unexpected(memory.error());
  const auto size = camera_size(canvas_width, canvas_height);
  const auto rate = camera_rate(canvas_fps);

  auto feed = std::make_shared<CameraFeed>();
  feed->section = section;
  feed->writer = camshare::camshare_open_writer(std::move(*memory), static_cast<std::uint32_t>(::getpid()));
  feed->loopback = LoopbackDevice::find(size);
  auto engine = engine_ref.lock();
  if (!engine) return std::unexpected("The Studio isn't running.");

  ziroraraz::OutputRequest request;
  request.scene = std::move(scene);
  request.width = size.width;
  request.height = size.height;
  request.rate_divisor = rate.divisor;
  if (size.width != canvas_width || size.height != canvas_height) {
    request.scaling = {canvas_width, canvas_height, kCameraScaleFilter};
  }
  const std::optional<std::string> loopback =
      feed->loopback ? std::optional<std::string>(feed->loopback->path()) : std::nullopt;
  auto tap = engine->start_frame_tap(request, [feed, fps = rate.fps](const ziroraraz::Nv12Frame& f, std::uint64_t t) {
    camera_frame_sink(*feed, fps, f, t);
  });
  feed.reset();
  if (!tap) return std::unexpected(ziroraraz::to_text(tap.error()));
  // A loopback device is the camera every program lists; without one only the
  // readers of the shared memory see it.
  base::log_info(kTarget, "the virtual camera is on size={}x{} fps={} every_app={}", size.width, size.height,
                 rate.fps, loopback.has_value());
  if (loopback) {
    base::log_info(kTarget, "the virtual camera feeds {} too", *loopback);
  } else {
    base::log_info(kTarget,
                   "there's no v4l2loopback device: programs reach the virtual camera only through its shared memory");
  }
  VirtualCameraHandle handle;
  handle.engine_ = engine_ref;
  handle.tap_ = *tap;
  handle.running_ = true;
  handle.size_ = size;
  handle.loopback_ = loopback;
  handle.every_app_ = loopback.has_value();
  return handle;
}

}  // namespace corvalith::studio
