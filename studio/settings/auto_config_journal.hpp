// The journal of an automatic configuration not yet confirmed with Keep,
// "auto-config-pending.json" in the data folder: the output settings from
// before the change, so that a shut-down or the next start can put them back.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "base/json/error.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kAutoConfigPendingFile = "auto-config-pending.json";
inline constexpr std::uint32_t kPendingApplyVersion = 1;

// The output settings an automatic configuration replaces, each in the form of
// the Studio settings member of the same name.
struct OutputSnapshot {
  std::string encoder;
  std::optional<std::string> video_encoder;
  std::map<std::string, json::Value> encoder_settings;
  std::optional<std::array<std::uint32_t, 2>> scale;  // width, height
  std::uint32_t fps = 0;
  std::uint32_t video_kbps = 0;
  bool operator==(const OutputSnapshot&) const = default;
};
CORVALITH_JSON_RECORD(OutputSnapshot);

enum class AutoConfigMode : std::uint8_t { Stream, Record };
CORVALITH_JSON_ENUM(AutoConfigMode);

struct PendingApply {
  std::uint32_t version = kPendingApplyVersion;
  OutputSnapshot snapshot;
  AutoConfigMode mode = AutoConfigMode::Stream;
  std::string applied_label;
  std::uint64_t saved_at_ms = 0;
  bool operator==(const PendingApply&) const = default;
};
CORVALITH_JSON_RECORD(PendingApply);

[[nodiscard]] json::Result<PendingApply> parse_pending_apply(std::string_view bytes);
// Only a journal of version 1 is put back.
[[nodiscard]] bool pending_apply_is_valid(const PendingApply& journal);
// The journal in the file at `path` when there is a usable one (read blocking).
[[nodiscard]] std::optional<PendingApply> read_pending_apply_file(const std::filesystem::path& path);
// The journal's pretty text.
[[nodiscard]] std::string pending_apply_to_json(const PendingApply& journal);

}  // namespace corvalith::studio
