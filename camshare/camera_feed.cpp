/*
 * Turns a shared camera section into pictures of the size and layout a client asks for. A read
 * maps the section if needed, takes the newest frame into frame_, scales it into scaled_ when
 * sizes differ and converts it from NV12 on the way out; the cached placeholder takes the same
 * last step. last_sequence_ names the frame held in frame_, and 0 means there is none to show.
 */
#include "camshare/camera_feed.hpp"

#include <cstring>

namespace corvalith::camshare {

bool Feed::ensure_open(std::uint64_t now) {
  if (mapping_.view() != nullptr) return true;
  if (!reopen_) return false;
  // The time is stored before the call, so failed tries count too: after one at 10000, 10990 is
  // turned away and 11000 goes through.
  if (last_attempt_ && now - *last_attempt_ < kFreshMs) return false;
  last_attempt_ = now;
  if (auto m = reopen_()) mapping_ = std::move(*m);
  return mapping_.view() != nullptr;
}

std::optional<FrameInfo> Feed::peek(std::uint64_t now) {
  if (!ensure_open(now)) return std::nullopt;
  return peek_newest(mapping_.view(), mapping_.length(), now);
}

void Feed::write_out(std::span<const std::uint8_t> nv12, std::uint32_t w, std::uint32_t h, PixelKind kind,
                     std::span<std::uint8_t> out) {
  switch (kind) {
    case PixelKind::Nv12:
      std::memcpy(out.data(), nv12.data(), picture_bytes(PixelKind::Nv12, w, h));
      break;
    case PixelKind::Yuy2:
      nv12_to_yuy2(nv12, w, h, out);
      break;
    case PixelKind::I420:
      nv12_to_i420(nv12, w, h, out);
      break;
  }
}

ReadOutcome Feed::read(std::uint64_t now, std::uint32_t w, std::uint32_t h, PixelKind kind,
                       std::span<std::uint8_t> out) {
  // NV12 halves chroma both ways, so sizes must be even. A refused call leaves out untouched.
  if (w < 2 || h < 2 || w % 2 != 0 || h % 2 != 0 || out.size() < picture_bytes(kind, w, h)) return Placeholder{};
  bool have_frame = false;
  if (ensure_open(now)) {
    const auto r = read_newest(mapping_.view(), mapping_.length(), now, last_sequence_, frame_);
    if (const auto* c = std::get_if<Copied>(&r)) {
      last_sequence_ = c->info.sequence;
      last_w_ = c->info.width;
      last_h_ = c->info.height;
      have_frame = true;
    } else if (std::holds_alternative<Unchanged>(r)) {
      // Unchanged also comes while a writer is inside the slot, possibly before anything was
      // copied.
      have_frame = last_sequence_ != 0;
    } else {
      // Forgetting the number lets a returning feed be copied again even under the same sequence.
      last_sequence_ = 0;
      last_w_ = last_h_ = 0;
      // A section that holds no feed is dropped now and then, so a writer that made
      // it anew is found by name.
      if (last_attempt_ && now - *last_attempt_ >= kFreshMs) mapping_.close();
    }
  } else {
    last_sequence_ = 0;
    last_w_ = last_h_ = 0;
  }
  if (have_frame) {
    std::span<const std::uint8_t> source = frame_;
    if (last_w_ != w || last_h_ != h) {
      scaled_.resize(std::size_t{w} * h * 3 / 2);
      scale_nv12(frame_, last_w_, last_h_, scaled_, w, h);
      source = scaled_;
    }
    write_out(source, w, h, kind, out);
    return Live{last_w_, last_h_, last_sequence_};
  }
  if (placeholder_.empty() || placeholder_w_ != w || placeholder_h_ != h) {
    placeholder_ = placeholder_picture(w, h);
    placeholder_w_ = w;
    placeholder_h_ = h;
  }
  write_out(placeholder_, w, h, kind, out);
  return Placeholder{};
}

std::optional<CameraMemory> open_section_for_reading(const char* name) { return open_camera_memory(name, false); }

}  // namespace corvalith::camshare
