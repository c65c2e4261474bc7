// What route handlers share to read their parameters and refuse requests:
// platform and kind names, ids and times from paths and queries, answers to
// uploads that did not arrive, and the guards of features used only at the PC.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "core/design/design.hpp"
#include "core/model/platform.hpp"
#include "engine/error.hpp"
#include "server/http/api_error.hpp"
#include "server/http/message.hpp"
#include "store/pack/pack_error.hpp"

namespace corvalith::server {

using QueryMap = std::map<std::string, std::string>;
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// The query's pairs in order, names and values percent-decoded with "+" as a
// space (a piece with a bad escape stays as written, "+" still a space).
QueryPairs query_pairs(std::optional<std::string_view> query);
// The same, by name; a later repeat of a name does not replace the first.
QueryMap query_map(std::optional<std::string_view> query);

std::expected<core::Platform, ApiError> parse_platform_param(std::string_view text);
std::expected<core::Platform, ApiError> parse_alert_platform_param(std::string_view text);
std::expected<core::DesignKind, ApiError> parse_design_kind_param(std::string_view text);
// A positive id; anything else is "That <noun> doesn't exist.".
std::expected<std::int64_t, ApiError> parse_int_param(std::string_view text, std::string_view noun);

std::expected<std::optional<std::int64_t>, ApiError> query_since_param(const QueryMap& query, std::int64_t now_ms);
std::expected<std::optional<std::int64_t>, ApiError> query_time_param(const QueryMap& query, std::string_view name,
                                                                      std::int64_t now_ms);
std::expected<std::optional<std::int64_t>, ApiError> query_ms_param(const QueryMap& query, std::string_view name);

enum class Canvas : std::uint8_t { Main, Vertical };
std::expected<Canvas, engine::EngineError> query_canvas_param(const QueryMap& query);

struct HistoryQuery {
  std::optional<core::Platform> platform;
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
};
std::expected<HistoryQuery, ApiError> history_query_params(const QueryMap& query);

std::expected<void, ApiError> check_suggestion_id(std::string_view id);
std::expected<std::string, ApiError> perk_rule_path(std::string_view id);

enum class TipImageKind : std::uint8_t { Avatar, Banner };
struct TipImage {
  TipImageKind kind;
  std::uint64_t max_bytes;
  std::string_view limit_text;
};
std::expected<TipImage, ApiError> tip_image_kind(std::string_view text);

std::expected<void, ApiError> require_json_object(const json::Value& value, std::string_view hint);

// Upload bodies that did not arrive whole: 413 over the route's limit, else 400.
ApiError too_large_media_error(std::string message);
ApiError media_upload_error(const BodyError& e);
ApiError pack_upload_error(const BodyError& e);
ApiError import_upload_error(const BodyError& e);
ApiError design_upload_error(const BodyError& e);
ApiError pack_import_error(const store::PackError& e);

// Refusals of features that are used at this computer only.
std::expected<void, ApiError> require_local_diagnostics(const std::optional<PeerAddress>& peer,
                                                        const std::optional<RemotePrincipal>& remote);
std::expected<void, ApiError> require_local_store_install(const std::optional<PeerAddress>& peer,
                                                          const std::optional<RemotePrincipal>& remote);

}  // namespace corvalith::server
