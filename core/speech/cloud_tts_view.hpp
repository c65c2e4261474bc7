// The cloud text-to-speech answer: the chosen voice, whether the service can
// be used now, the usage against its limit, the fallback and the voices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::core {

struct CloudVoice {
  std::string id;  // the value that selects it
  std::string name;
  std::string language;
  std::string gender;
  std::string family;
  bool operator==(const CloudVoice&) const = default;
};
CORVALITH_JSON_RECORD(CloudVoice);

struct TtsUsage {
  std::int64_t used = 0;
  std::int64_t limit = 0;
  std::int64_t reset_at = 0;  // Unix ms
  bool operator==(const TtsUsage&) const = default;
};
CORVALITH_JSON_RECORD(TtsUsage);

struct CloudTtsView {
  std::optional<std::string> voice;
  bool available = false;
  bool resting = false;
  std::optional<TtsUsage> usage;
  std::optional<std::string> fallback;
  std::uint64_t max_chars = 0;
  std::vector<CloudVoice> voices;
  bool operator==(const CloudTtsView&) const = default;
};
CORVALITH_JSON_RECORD(CloudTtsView);

// Every member is written, members in byte order.
[[nodiscard]] json::Value cloud_tts_view_to_json(const CloudTtsView& view);

}  // namespace corvalith::core
