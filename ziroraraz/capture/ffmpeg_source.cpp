/*
 * Runs FFmpeg as a child process and turns its raw output into timed pictures or sound blocks. One
 * thread cuts standard output into units of a fixed size and stores them in a shared state, and
 * another keeps the last line of the error stream; consumers take from that state under a lock for
 * each kind of data. Closing a source sets the stop flag, kills the child and then joins the
 * threads, in that order. The NV12 conversion at the end stands apart from the process handling.
 */
#include "ziroraraz/capture/ffmpeg_source.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include <cerrno>
#include <unistd.h>

#include "base/async/thread_name.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {

// The pipe carries no framing, so this size must match what ffmpeg_source_args asks for. 640 by
// 480 is 1,228,800 bytes as RGBA and 460,800 as NV12; a sound block is 8,192.
std::size_t source_unit_bytes(const FfmpegSourceOutput& output) {
  if (const auto* r = std::get_if<source_output::Rgba>(&output)) return std::size_t{r->width} * r->height * 4;
  if (const auto* n = std::get_if<source_output::Nv12>(&output)) return std::size_t{n->width} * n->height * 3 / 2;
  return kSourceSoundFloats * sizeof(float);
}

std::vector<std::string> ffmpeg_source_args(const std::vector<std::string>& input, const FfmpegSourceOutput& output,
                                            std::uint32_t rate) {
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-nostdin"};
  // FFmpeg applies options to the file named after them, so the input's options come first and the
  // output's must follow.
  args.insert(args.end(), input.begin(), input.end());
  auto picture = [&](std::uint32_t w, std::uint32_t h, const char* fmt) {
    const std::string filter = "scale=" + std::to_string(w) + ":" + std::to_string(h) + ":flags=bilinear,format=" + fmt;
    args.insert(args.end(), {"-an", "-vf", filter, "-r", std::to_string(std::max(rate, 1U)), "-f", "rawvideo",
                             "-pix_fmt", fmt, "-"});
  };
  if (const auto* r = std::get_if<source_output::Rgba>(&output)) {
    picture(r->width, r->height, "rgba");
  } else if (const auto* n = std::get_if<source_output::Nv12>(&output)) {
    picture(n->width, n->height, "nv12");
  } else {
    // Raw 32-bit floats, two channels at 48 kHz: one unit of 2,048 floats lasts about 21 ms, and
    // the 240 blocks kept at most hold about 5 seconds.
    args.insert(args.end(), {"-vn", "-ac", "2", "-ar", "48000", "-f", "f32le", "-"});
  }
  return args;
}

FfmpegSource::FfmpegSource(ChildProcess child, std::vector<std::thread> threads,
                           std::shared_ptr<FfmpegSourceShared> shared)
    : child_(std::move(child)), threads_(std::move(threads)), shared_(std::move(shared)) {}

FfmpegSource& FfmpegSource::operator=(FfmpegSource&& o) noexcept {
  if (this != &o) {
    // The old threads must be joined before they are replaced: destroying a std::thread that is
    // still joinable ends the program.
    close();
    child_ = std::move(o.child_);
    threads_ = std::move(o.threads_);
    shared_ = std::move(o.shared_);
  }
  return *this;
}

FfmpegSource::~FfmpegSource() { close(); }

void FfmpegSource::close() {
  // A source that was moved from or made empty has no shared state.
  if (shared_) shared_->stop.store(true);
  // The reader only looks at the stop flag between units: killing FFmpeg breaks a
  // read that is waiting for one.
  child_.kill();
  if (child_.pid() > 0 && !child_.ended()) (void)child_.wait();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

void read_ffmpeg_source_output(int fd, const FfmpegSourceOutput& output, FfmpegSourceShared& shared) {
  const std::size_t unit = source_unit_bytes(output);
  // A picture with a zero side has units of no bytes, and reading those would loop without ever
  // waiting for data.
  while (unit > 0 && !shared.stop.load()) {
    // A new buffer for each unit, since its bytes are moved into the published picture, which may
    // outlive this round.
    std::vector<std::uint8_t> bytes(unit);
    // A failed read leaves the loop before anything is stored, so a unit cut short is never
    // published.
    if (!read_exact(fd, bytes)) break;
    const auto now = monotonic_now_ns();
    if (const auto* r = std::get_if<source_output::Rgba>(&output)) {
      TimedRgba p{{std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), r->width, r->height}, now};
      std::lock_guard lock(shared.rgba_lock);
      // Overwrites a picture nobody took: a slow consumer skips pictures instead of falling
      // behind.
      shared.latest_rgba = std::move(p);
    } else if (const auto* n = std::get_if<source_output::Nv12>(&output)) {
      TimedNv12 p{{std::move(bytes), n->width, n->height, n->bt709, n->full_range}, now};
      std::lock_guard lock(shared.nv12_lock);
      shared.latest_nv12 = std::move(p);
    } else {
      TimedSound block{std::vector<float>(kSourceSoundFloats), now};
      std::memcpy(block.samples.data(), bytes.data(), unit);
      std::lock_guard lock(shared.sound_lock);
      shared.sound_blocks.push_back(std::move(block));
      while (shared.sound_blocks.size() > kSourceSoundBlocks) shared.sound_blocks.pop_front();
    }
    shared.units_read.fetch_add(1);
  }
  // Set after the last unit is stored, so whoever sees it can still take that final picture.
  shared.ended.store(true);
}

void keep_ffmpeg_source_last_error(int fd, FfmpegSourceShared& shared) {
  std::string pending;
  std::uint8_t buf[8192];
  auto take_line = [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A line that isn't valid UTF-8 ends the reading, and the error kept so far stays.
    if (!base::valid_utf8(line)) return false;
    const auto trimmed = base::trim(line);
    // Blank lines are passed over so that they don't wipe out the last real message.
    if (trimmed.empty()) return true;
    std::lock_guard lock(shared.error_lock);
    shared.last_error_line = std::string(base::take_chars(trimmed, kLastErrorChars));
    return true;
  };
  for (;;) {
    const long n = read_some(fd, buf);
    if (n <= 0) break;
    // A read may stop in the middle of a line; the rest waits in `pending` for the next one.
    pending.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    std::size_t nl = 0;
    while ((nl = pending.find('\n')) != std::string::npos) {
      if (!take_line(std::string_view(pending).substr(0, nl))) return;
      pending.erase(0, nl + 1);
    }
  }
  // The stream can end without a newline, and this last piece is often the reason FFmpeg stopped.
  if (!pending.empty()) (void)take_line(pending);
}

std::string collect_media_source_stderr(UniqueFd err) {
  constexpr std::size_t kRing = 8192;
  std::vector<std::uint8_t> ring;
  ring.reserve(kRing);
  std::size_t head = 0;  // where the oldest byte is once the ring is full
  std::uint8_t buf[4096];
  for (;;) {
    const long n = read_some(err.get(), buf);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      if (ring.size() < kRing) {
        ring.push_back(buf[i]);
      } else {
        // Overwrites the oldest byte and moves `head` to the next oldest. After 10,000 bytes
        // `head` is 1,808 and the ring holds bytes 1,808 to 9,999.
        ring[head] = buf[i];
        head = (head + 1) % kRing;
      }
    }
  }
  err.reset();
  std::string kept;
  kept.reserve(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) kept.push_back(static_cast<char>(ring[(head + i) % ring.size()]));
  // The ring may begin inside a multi-byte character, so the text is repaired before it is
  // trimmed.
  return std::string(base::trim(base::to_valid_utf8(kept)));
}

EngineResult<FfmpegSource> spawn_ffmpeg_source(const std::filesystem::path& program,
                                               const std::vector<std::string>& input,
                                               const FfmpegSourceOutput& output, std::uint32_t rate,
                                               std::shared_ptr<FfmpegSourceShared> shared) {
  auto child = ChildProcess::start(
      {program, ffmpeg_source_args(input, output, rate), ChildStream::Null, ChildStream::Pipe, ChildStream::Pipe});
  if (!child) return std::unexpected(message_error("FFmpeg didn't start (" + child.error() + ")"));
  auto out = child->take_stdout();
  if (!out) return std::unexpected(message_error("FFmpeg gave no output"));
  auto err = child->take_stderr();
  std::vector<std::thread> threads;
  try {
    // The thread owns its end of the pipe, a copy of `output` and a share of the state, so nothing
    // it uses depends on this call's arguments staying alive.
    threads.emplace_back([fd = std::move(out), output, shared]() mutable {
      async::name_current_thread("corvalith-ffsrc");
      read_ffmpeg_source_output(fd.get(), output, *shared);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(message_error(e.what()));
  }
  if (err) {
    try {
      threads.emplace_back([fd = std::move(err), shared]() mutable {
        async::name_current_thread("corvalith-ffsrc-log");
        keep_ffmpeg_source_last_error(fd.get(), *shared);
      });
    } catch (const std::system_error&) {
      // Without the log thread the source still delivers; its last error stays empty.
    }
  }
  return FfmpegSource(std::move(*child), std::move(threads), std::move(shared));
}

std::optional<TimedRgba> take_latest_rgba(FfmpegSourceShared& shared) {
  std::lock_guard lock(shared.rgba_lock);
  // Empties the slot as it reads, so each picture is handed out once and nothing means no new one
  // since the last call.
  return std::exchange(shared.latest_rgba, std::nullopt);
}

std::optional<TimedNv12> take_latest_nv12(FfmpegSourceShared& shared) {
  std::lock_guard lock(shared.nv12_lock);
  return std::exchange(shared.latest_nv12, std::nullopt);
}

std::optional<std::string> ended_source_error(FfmpegSourceShared& shared) {
  if (!shared.ended.load()) return std::nullopt;
  std::lock_guard lock(shared.error_lock);
  // Copied, not taken out, so asking again gives the error again.
  return shared.last_error_line.value_or(std::string{});
}

std::optional<RgbaPicture> nv12_to_rgba(const Nv12Picture& p) {
  const std::uint64_t w = p.width;
  const std::uint64_t h = p.height;
  // Both sides must be even because one colour pair covers a block of 2 by 2 pixels. The upper
  // bound keeps the sizes worked out below, up to w * h * 4, within 64 bits.
  if (w == 0 || h == 0 || (w & 1) || (h & 1) || w * h >= (1ULL << 62)) return std::nullopt;
  if (p.data.size() < w * h * 3 / 2) return std::nullopt;
  // Scale and offset for brightness and colour. In limited range, brightness 16 maps to 0 and 235
  // to 1, and colour 128 maps to 0, 240 to 0.5. In full range the brightness byte is used as it is
  // and only colour is shifted.
  const float ys = p.full_range ? 1.0F : 1.1643835F;
  const float yo = p.full_range ? 0.0F : -0.07305936F;
  const float cs = p.full_range ? 1.0F : 1.1383928F;
  const float co = p.full_range ? -0.5019608F : -0.5714286F;
  const float kr = p.bt709 ? 0.2126F : 0.299F;
  const float kb = p.bt709 ? 0.0722F : 0.114F;
  const float kg = 1.0F - kr - kb;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(w * h * 4);
  auto out = [](float v) {
    const float c = std::round(std::clamp(v, 0.0F, 1.0F) * 255.0F);
    return static_cast<std::uint8_t>(std::clamp(c, 0.0F, 255.0F));
  };
  for (std::uint64_t y = 0; y < h; ++y) {
    for (std::uint64_t x = 0; x < w; ++x) {
      const float Y = p.data[y * w + x];
      // The colour plane follows the w * h brightness bytes, with one row of u, v pairs for two
      // picture rows. In a 4 by 4 picture, x = 3 and y = 2 give 16 + 4 + 2 = 22 for u and 23 for
      // v.
      const std::uint64_t uv = w * h + (y / 2) * w + (x & ~1ULL);
      const float u = p.data[uv] / 255.0F * cs + co;
      const float v = p.data[uv + 1] / 255.0F * cs + co;
      const float yy = Y / 255.0F * ys + yo;
      const float r = yy + 2 * (1 - kr) * v;
      // Green follows from solving yy = kr * r + kg * g + kb * b for g. With u and v at 0 all
      // three channels equal yy, a grey.
      const float g = yy - (2 * kb * (1 - kb) / kg) * u - (2 * kr * (1 - kr) / kg) * v;
      const float b = yy + 2 * (1 - kb) * u;
      auto* px = bytes->data() + (y * w + x) * 4;
      px[0] = out(r);
      px[1] = out(g);
      px[2] = out(b);
      px[3] = 255;
    }
  }
  return RgbaPicture{std::move(bytes), p.width, p.height};
}

}  // namespace corvalith::ziroraraz
