/*
 * Turns a list of source names into a map of dB levels, asking the running engine for one set of
 * readings per source. set_meter_engine keeps a weak handle behind a mutex, read_meter_levels
 * makes it a strong one for the length of a read, and collect_meter_levels does the asking. While
 * no engine is held, a read gives no map at all. The microphone test stands apart and works on its
 * arguments alone.
 */
#include "studio/kinds/level_meters.hpp"

#include <cmath>
#include <mutex>

#include "base/text/unicode.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr float kSilence = -100.0F;

// The engine keeps four sets per meter: the main mix's two taps, then the vertical
// canvas's two.
constexpr std::size_t kMainSet = 0;
constexpr std::size_t kSecondTap = 1;
constexpr std::size_t kVerticalSet = 2;

struct MeterEngine {
  std::mutex lock;
  std::weak_ptr<ziroraraz::MediaEngine> engine;
};
MeterEngine& meter_engine() {
  static MeterEngine m;
  return m;
}

// NaN and both infinities become -100, as does anything lower: -120 gives -100, while -12.5 and +3
// pass unchanged. Without isfinite, +inf would pass the comparison.
float clamped(float db) { return std::isfinite(db) && db >= kSilence ? db : kSilence; }

constexpr std::array<std::string_view, 12> kCaptureCardWords = {
    "capture", "cam link", "elgato", "hdmi", "av.io", "avermedia", "magewell", "blackmagic", "decklink", "usb video",
    "usb2 video", "digital audio"};

constexpr std::array<std::string_view, 4> kMicrophoneKinds = {"alsa_input_capture", "pulse_input_capture",
                                                              "wasapi_input_capture", "coreaudio_input_capture"};

}  // namespace

void set_meter_engine(const std::shared_ptr<ziroraraz::MediaEngine>& engine) {
  // Declared before the guard, so the old handle it receives in the swap is destroyed after the
  // lock is released.
  std::weak_ptr<ziroraraz::MediaEngine> next = engine;
  auto& m = meter_engine();
  std::lock_guard l(m.lock);
  m.engine.swap(next);
}

std::optional<MeterMap> read_meter_levels(const std::vector<std::string>& names, bool tap, bool alt) {
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  {
    auto& m = meter_engine();
    std::lock_guard l(m.lock);
    // The strong handle outlives the lock: the engine can't be destroyed during the read, and a
    // slow read doesn't hold up set_meter_engine.
    engine = m.engine.lock();
  }
  if (!engine) return std::nullopt;
  return collect_meter_levels(*engine, names, tap, alt);
}

MeterMap collect_meter_levels(ziroraraz::MediaEngine& engine, const std::vector<std::string>& names, bool tap, bool alt) {
  MeterMap out;
  // Main mix 0 or 1, vertical canvas 2 or 3: alt with tap gives 2 + 1 = 3.
  const std::size_t set = (alt ? kVerticalSet : kMainSet) + (tap ? kSecondTap : 0);
  for (const auto& name : names) {
    const auto entry = engine.source_entry_by_name(name);
    // A name with no source or no levels is left out, so the map can be smaller than the list.
    if (!entry) continue;
    const auto r = engine.source_levels(entry->id, set);
    if (!r) continue;
    MeterLevels l;
    l.peak = {clamped(r->peak_left_db), clamped(r->peak_right_db)};
    l.magnitude = {clamped(r->rms_left_db), clamped(r->rms_right_db)};
    l.input_peak = {clamped(r->input_peak_left_db), clamped(r->input_peak_right_db)};
    l.gated = r->gated != 0;
    l.speech = r->activity == 1;
    out[name] = l;
  }
  return out;
}

MeterMap level_reading(ziroraraz::MediaEngine& engine, const std::vector<std::string>& names, bool vertical) {
  return collect_meter_levels(engine, names, false, vertical);
}

bool looks_like_microphone(std::string_view kind, std::string_view name, std::string_view device_id,
                           bool has_form_factor, std::uint32_t form_factor) {
  // Speakers and line level are refused first, even for a kind listed as a microphone's.
  if (has_form_factor && (form_factor == 1 || form_factor == 2)) return false;
  const bool microphone_kind = std::find(kMicrophoneKinds.begin(), kMicrophoneKinds.end(), kind) != kMicrophoneKinds.end();
  // A kind outside the list still passes on a form factor from 3 to 6. The card words below can
  // still refuse it.
  if (!microphone_kind && !(has_form_factor && form_factor >= 3 && form_factor <= 6)) return false;
  const auto lower_name = base::to_lower(name);
  const auto lower_device = base::to_lower(device_id);
  for (const auto word : kCaptureCardWords) {
    if (lower_name.find(word) != std::string::npos || lower_device.find(word) != std::string::npos) return false;
  }
  return true;
}

}  // namespace corvalith::studio
