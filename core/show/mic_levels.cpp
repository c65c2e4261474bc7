/*
 * Turns the Studio's JSON into plain microphone rows. Two documents meet here: the list of inputs,
 * which tells what each one is and where it is sent, and level samples keyed by input name.
 * Several samples can first be merged into one of the same shape, which is then read beside the
 * inputs to give one row per live microphone. The small typed readers treat a missing member and
 * one of the wrong type alike, as absent, and the callers choose the fallback. Nothing is kept
 * between calls.
 */
#include "core/show/mic_levels.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "base/json/members.hpp"

namespace corvalith::core {
namespace {

using json::member;

constexpr std::string_view kMicKinds[] = {"wasapi_input_capture", "pulse_input_capture", "alsa_input_capture",
                                          "coreaudio_input_capture"};
constexpr const char* kLevelLists[] = {"peak", "magnitude", "input_peak"};

// Absent stays distinct from false, so comparing the result with false matches an explicit false
// alone.
std::optional<bool> flag(const json::Value& v, const char* name) {
  const auto* m = member(v, name);
  if (m == nullptr || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

// The pointer refers into `v` and must not outlive it.
const std::string* text(const json::Value& v, const char* name) {
  const auto* m = member(v, name);
  return m != nullptr && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

// A whole number of either sign, as the Studio writes it.
std::optional<std::int64_t> whole(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    // A larger value does not fit the signed result and would come out as a different number.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The numbers of a list, in order; anything else in it is passed over.
std::vector<double> numbers_of(const json::Value* list) {
  std::vector<double> out;
  if (list == nullptr || !list->is_array()) return out;
  for (const auto& e : *list) {
    if (e.is_number()) out.push_back(e.get<double>());
  }
  return out;
}

std::optional<double> highest(const json::Value* list) {
  const auto n = numbers_of(list);
  // An empty range has no highest element to dereference.
  if (n.empty()) return std::nullopt;
  return *std::max_element(n.begin(), n.end());
}

}  // namespace

// Being listed in `names` skips the question of whether the input is a microphone, but not the
// later checks of whether it reaches the stream.
bool is_live_mic(const json::Value& input, const std::vector<std::string>& names) {
  const auto* name = text(input, "name");
  if (name == nullptr || !listed(names, *name)) {
    // An explicit "mic" flag decides alone; kind and channel are asked when it is absent. Then
    // either suffices: an unknown kind on channel 3 passes, on channel 2 it fails.
    if (const auto mic = flag(input, "mic")) {
      if (!*mic) return false;
    } else {
      const auto* kind = text(input, "kind");
      const bool mic_kind =
          kind != nullptr && std::find(std::begin(kMicKinds), std::end(kMicKinds), *kind) != std::end(kMicKinds);
      const auto channel = whole(member(input, "channel"));
      if (!mic_kind && !(channel && *channel >= 3 && *channel <= 6)) return false;
    }
  }
  // A missing "shown" counts as shown.
  if (flag(input, "shown") == false) return false;
  if (const auto* monitor = text(input, "monitor"); monitor != nullptr && *monitor == "only_me") return false;
  if (const auto* tracks = member(input, "tracks"); tracks != nullptr && tracks->is_array()) {
    // A track list must contain track 1, so an empty list rules the input out, while an input with
    // no list passes.
    const bool stream_track = std::any_of(tracks->begin(), tracks->end(), [](const json::Value& t) {
      const auto n = whole(&t);
      return n && *n == 1;
    });
    if (!stream_track) return false;
  }
  return true;
}

std::vector<std::string> live_mic_names(const json::Value& inputs, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  if (!inputs.is_array()) return out;
  for (const auto& input : inputs) {
    if (!is_live_mic(input, names)) continue;
    // An input can pass the test without a name, but then there is nothing to report.
    if (const auto* name = text(input, "name")) out.push_back(*name);
  }
  return out;
}

json::Value merge_level_samples(const std::vector<json::Value>& samples) {
  if (samples.empty()) return nullptr;
  // The newest sample is the base: an input missing from it is dropped even if older samples had
  // it, and members not merged below keep their newest value.
  json::Value merged = samples.back();
  if (!merged.is_object()) return merged;
  for (auto& [name, entry] : merged.items()) {
    if (!entry.is_object()) continue;  // the Studio sends objects; anything else stays as sent
    for (const char* list : kLevelLists) {
      std::optional<std::vector<double>> out;
      for (const auto& sample : samples) {
        const auto* e = member(sample, name.c_str());
        const auto n = numbers_of(e == nullptr ? nullptr : member(*e, list));
        if (n.empty()) continue;
        // The first sample with numbers sets the length; later ones can raise a position but not
        // add one. [-50, -30] and then [-40, -60] give [-40, -30].
        if (!out) {
          out = n;
          continue;
        }
        for (std::size_t i = 0; i < out->size() && i < n.size(); ++i) (*out)[i] = std::max((*out)[i], n[i]);
      }
      // When no sample has numbers for this list, the newest entry keeps whatever it had.
      if (out) {
        json::Value array = json::Value::array();
        for (double d : *out) array.push_back(d);
        entry[list] = std::move(array);
      }
    }
    int gated = 0;
    int speech = 0;
    for (const auto& sample : samples) {
      const auto* e = member(sample, name.c_str());
      if (e == nullptr) continue;
      gated += flag(*e, "gated") == true ? 1 : 0;
      speech += flag(*e, "speech") == true ? 1 : 0;
    }
    entry["gated"] = gated > 0;
    // Both flags are written even if no sample had them. A single sample can never give speech,
    // since two are needed.
    entry["speech"] = speech >= 2;
  }
  return merged;
}

std::vector<MicLevel> mic_level_rows(const json::Value& inputs, const json::Value& sample,
                                     const std::vector<std::string>& names) {
  std::vector<MicLevel> rows;
  if (!inputs.is_array()) return rows;
  for (const auto& input : inputs) {
    if (!is_live_mic(input, names)) continue;
    const auto* name = text(input, "name");
    if (name == nullptr) continue;
    const auto* entry = member(sample, name->c_str());
    if (entry == nullptr) continue;
    const auto peak = highest(member(*entry, "peak"));
    // No peak means no row, because the other two levels fall back on it.
    if (!peak) continue;
    MicLevel m;
    m.name = *name;
    m.peak = static_cast<float>(*peak);
    m.magnitude = static_cast<float>(highest(member(*entry, "magnitude")).value_or(*peak));
    m.input_peak = static_cast<float>(highest(member(*entry, "input_peak")).value_or(*peak));
    const auto* volume = member(input, "volume_db");
    // Without a number the fader counts as 0 dB, neither raised nor lowered.
    m.volume_db = volume != nullptr && volume->is_number() ? static_cast<float>(volume->get<double>()) : 0.0F;
    m.muted = flag(input, "muted").value_or(false);
    m.gated = flag(*entry, "gated").value_or(false);
    m.speech = flag(*entry, "speech").value_or(false);
    m.configured = listed(names, *name);
    rows.push_back(std::move(m));
  }
  return rows;
}

// Goes by name alone, without the checks of is_live_mic. The comparison is strict, so a peak of
// exactly -40 is still quiet.
bool mic_is_talking(const json::Value& levels, const std::vector<std::string>& names) {
  return std::ranges::any_of(names, [&](const std::string& name) {
    const auto* source = member(levels, name);
    const auto* peaks = source == nullptr ? nullptr : member(*source, "peak");
    if (peaks == nullptr || !peaks->is_array()) return false;
    return std::ranges::any_of(*peaks,
                               [](const json::Value& p) { return p.is_number() && p.get<double>() > kTalkingPeakDb; });
  });
}

}  // namespace corvalith::core
