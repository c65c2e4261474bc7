// The encode plan as the go-live view shows it: each encode that feeds
// destinations with its settings and, once measured, its figures, and how the
// planned encodes stand against what this computer can encode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::golive {

// Figures not measured yet are none; one that isn't finite is written as null.
struct EncodeGroupView {
  std::string id;
  DestinationCanvas canvas = DestinationCanvas::Main;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  VideoCodec codec = VideoCodec::H264;
  std::vector<std::string> members;  // the destinations it feeds
  std::optional<float> live_fps;
  std::optional<std::uint32_t> live_kbps;
  std::optional<std::uint64_t> dropped_frames;
  std::optional<double> encode_ms;
  bool operator==(const EncodeGroupView&) const = default;
};
CORVALITH_JSON_RECORD(EncodeGroupView);

enum class BudgetStatus : std::uint8_t { Ok, Limit, Over, Unknown };
CORVALITH_JSON_ENUM(BudgetStatus);
// Where the figure of the limit comes from.
enum class BudgetSource : std::uint8_t { AppleSilicon, Bench, NvencDefault, HwDefault, CpuDefault, Unknown };
CORVALITH_JSON_ENUM(BudgetSource);

struct EncodeBudgetCheck {
  BudgetStatus status = BudgetStatus::Unknown;
  BudgetSource source = BudgetSource::Unknown;
  double used_mpx_s = 0;  // megapixels a second
  std::optional<double> limit_mpx_s;  // none: no known limit
  std::uint32_t used_sessions = 0;
  std::optional<std::uint32_t> max_sessions;
  std::optional<std::string> note;  // left out when none
  bool operator==(const EncodeBudgetCheck&) const = default;
};
CORVALITH_JSON_RECORD(EncodeBudgetCheck);

}  // namespace corvalith::golive
