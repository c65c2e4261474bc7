// A VST helper for tests: speaks the helper protocol on its standard input and
// output and runs a known effect, a gain of 0.5. How it misbehaves is told by
// GAIN_HELPER_MODE: "exit" (ends at once), "error" (refuses to start),
// "crash_after=N" (ends after N blocks), "late_ms=M" (answers M ms late), "silent"
// (never answers sound), "nan" (answers a NaN), "refuse_state" (an Error for a
// state); GAIN_HELPER_LATENCY gives the latency it reports.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "vsthost/wire_protocol.hpp"

using namespace corvalith::vsthost;

namespace {

std::string mode() {
  const char* m = std::getenv("GAIN_HELPER_MODE");
  return m != nullptr ? m : "";
}

long mode_number(const std::string& m, const std::string& prefix) {
  if (m.rfind(prefix, 0) != 0) return -1;
  return std::strtol(m.c_str() + prefix.size(), nullptr, 10);
}

void send(std::uint8_t k, const std::vector<std::uint8_t>& payload) { (void)write_frame(1, k, payload); }

void send_text(std::uint8_t k, const std::string& t) { send(k, std::vector<std::uint8_t>(t.begin(), t.end())); }

}  // namespace

int main(int argc, char** argv) {
  const std::string m = mode();
  if (m == "exit") return 3;
  if (m == "error") {
    send_text(kind::Error, "the plugin isn't a VST");
    return 0;
  }
  if (argc != 6 || std::string(argv[1]) != "run") {
    send_text(kind::Error, "usage: run PATH CID RATE BLOCK");
    return 0;
  }
  std::uint32_t latency = 0;
  if (const char* l = std::getenv("GAIN_HELPER_LATENCY")) latency = static_cast<std::uint32_t>(std::strtoul(l, nullptr, 10));
  std::vector<std::uint8_t> ready(4);
  for (int i = 0; i < 4; ++i) ready[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(latency >> (8 * i));
  const std::string name = "Known Gain (" + std::string(argv[2]) + ")";
  ready.insert(ready.end(), name.begin(), name.end());
  send(kind::Ready, ready);

  const long crash_after = mode_number(m, "crash_after=");
  const long late_ms = mode_number(m, "late_ms=");
  long blocks = 0;
  VstState state;
  FrameReader in(0);
  while (auto f = in.next()) {
    switch (f->kind) {
      case kind::Audio: {
        if (m == "silent") break;
        std::optional<AudioBlock> b = decode_audio_block(f->payload);
        if (!b) break;
        for (float& v : b->left) v *= 0.5F;
        for (float& v : b->right) v *= 0.5F;
        if (m == "nan" && !b->left.empty()) b->left[0] = std::nanf("");
        if (late_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(late_ms));
        send(kind::Audio, encode_audio_block(b->sequence, b->left, b->right));
        if (crash_after >= 0 && ++blocks >= crash_after) return 9;
        break;
      }
      case kind::SetState: {
        if (m == "refuse_state") {
          send_text(kind::Error, "the state is from another plugin");
          break;
        }
        if (auto s = decode_vst_state(f->payload)) state = *s;
        send(kind::Done, {});
        send(kind::Changed, {});
        break;
      }
      case kind::GetState:
        send(kind::GetState, encode_vst_state(state.first, state.second));
        break;
      case kind::ShowEditor:
      case kind::HideEditor:
        send(kind::Done, {});
        break;
      default:
        break;
    }
  }
  return 0;
}
