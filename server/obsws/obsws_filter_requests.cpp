#include "server/obsws/obsws_filter_requests.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "server/obsws/obsws_list_records.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;
using studio::FilterChange;

constexpr std::array<std::string_view, 7> kTypes{
    "GetSourceFilterList",    "GetSourceFilter",         "CreateSourceFilter",   "RemoveSourceFilter",
    "SetSourceFilterEnabled", "SetSourceFilterSettings", "SetSourceFilterIndex",
};

// The source's own filters: no scene item.
studio::FilterTarget whole_source(const std::string& source) { return studio::FilterTarget{source, std::nullopt}; }

// The position of the first filter called `name`.
std::optional<std::size_t> filter_position(const json::Value& filters, std::string_view name) {
  if (!filters.is_array()) return std::nullopt;
  for (std::size_t p = 0; p < filters.size(); ++p) {
    const auto& n = data_member(filters[p], "name");
    if (n.is_string() && n.get_ref<const std::string&>() == name) return p;
  }
  return std::nullopt;
}

engine::ObswsRequestError no_filter() { return engine::obsws_not_found(engine::ObswsMissing::Filter); }

async::Task<Result> list_filters(const engine::EngineRef& engine, const std::string& source) {
  auto listing = run_studio_command(engine, studio::command::ListFilters{whole_source(source)});
  co_return co_await std::move(listing);
}

async::Task<Result> edit(const engine::EngineRef& engine, const std::string& source, const std::string& filter,
                         FilterChange change) {
  auto running = run_studio_command(engine, studio::command::EditFilter{whole_source(source), filter, change});
  auto done = co_await std::move(running);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

// A JSON integer of 0 or more.
std::optional<std::uint64_t> non_negative_integer(const json::Value& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

async::Task<Result> get_filter(const engine::EngineRef& engine, const std::string& source, const json::Value& data) {
  auto name = require_string(data, "filterName");
  if (!name) co_return std::unexpected(std::move(name.error()));
  auto listing = list_filters(engine, source);
  auto filters = co_await std::move(listing);
  if (!filters) co_return std::unexpected(std::move(filters.error()));
  const auto at = filter_position(*filters, *name);
  if (!at) co_return std::unexpected(no_filter());
  auto reading = run_studio_command(engine, studio::command::FilterSettings{whole_source(source), *name});
  auto settings = co_await std::move(reading);
  json::Value entry = filter_entry((*filters)[*at], *at);
  entry["filterName"] = *name;
  // The filter is there; settings the Studio can't read don't fail the request.
  if (settings) entry["filterSettings"] = std::move(*settings);
  co_return entry;
}

async::Task<Result> set_filter_index(const engine::EngineRef& engine, const std::string& source,
                                     const json::Value& data) {
  auto name = require_string(data, "filterName");
  if (!name) co_return std::unexpected(std::move(name.error()));
  auto given = require_value(data, "filterIndex");
  if (!given) co_return std::unexpected(std::move(given.error()));
  auto target = engine::obsws_field_type(non_negative_integer(*given), engine::ObswsField::FilterIndex);
  if (!target) co_return std::unexpected(std::move(target.error()));
  auto listing = list_filters(engine, source);
  auto filters = co_await std::move(listing);
  if (!filters) co_return std::unexpected(std::move(filters.error()));
  const std::size_t count = filters->is_array() ? filters->size() : 0;
  if (*target >= count) {
    co_return std::unexpected(
        engine::obsws_request_error(engine::kObswsRequestFieldOutOfRange, "`filterIndex` exceeds filter count."));
  }
  auto at = filter_position(*filters, *name);
  if (!at) co_return std::unexpected(no_filter());
  std::uint64_t current = *at;
  if (current == *target) co_return nullptr;
  if (*target == 0 || *target == count - 1) {
    auto moving = edit(engine, source, *name, *target == 0 ? FilterChange::Top : FilterChange::Bottom);
    co_return co_await std::move(moving);
  }
  // One step at a time from the one list read; a failed step keeps the moves made.
  while (current != *target) {
    const bool down = current < *target;
    auto moving = edit(engine, source, *name, down ? FilterChange::Down : FilterChange::Up);
    auto moved = co_await std::move(moving);
    if (!moved) co_return std::unexpected(std::move(moved.error()));
    current = down ? current + 1 : current - 1;
  }
  co_return nullptr;
}

async::Task<Result> filter_request(engine::EngineRef engine, std::string type, json::Value data) {
  auto resolving = resolve_source(engine, data);
  auto source = co_await std::move(resolving);
  if (!source) co_return std::unexpected(std::move(source.error()));

  if (type == "GetSourceFilterList") {
    auto listing = list_filters(engine, *source);
    auto filters = co_await std::move(listing);
    if (!filters) co_return std::unexpected(std::move(filters.error()));
    json::Value entries = json::Value::array();
    if (filters->is_array()) {
      for (std::size_t p = 0; p < filters->size(); ++p) entries.push_back(filter_entry((*filters)[p], p));
    }
    co_return json::Value{{"filters", std::move(entries)}};
  }
  if (type == "GetSourceFilter") {
    auto getting = get_filter(engine, *source, data);
    co_return co_await std::move(getting);
  }
  if (type == "SetSourceFilterIndex") {
    auto setting = set_filter_index(engine, *source, data);
    co_return co_await std::move(setting);
  }

  auto name = require_string(data, "filterName");
  if (!name) co_return std::unexpected(std::move(name.error()));
  studio::StudioCommand command = studio::command::RemoveFilter{whole_source(*source), *name};
  if (type == "CreateSourceFilter") {
    auto kind = require_string(data, "filterKind");
    if (!kind) co_return std::unexpected(std::move(kind.error()));
    // Absent is an empty object; anything given, null too, goes to the Studio as sent.
    json::Value settings = json::Value::object();
    if (data.is_object() && data.contains("filterSettings")) settings = data["filterSettings"];
    command = studio::command::AddFilter{whole_source(*source), *kind, *name, std::move(settings)};
  } else if (type == "SetSourceFilterEnabled") {
    auto enabled = require_bool(data, "filterEnabled");
    if (!enabled) co_return std::unexpected(std::move(enabled.error()));
    auto listing = list_filters(engine, *source);
    auto filters = co_await std::move(listing);
    if (!filters) co_return std::unexpected(std::move(filters.error()));
    if (!filter_position(*filters, *name)) co_return std::unexpected(no_filter());
    command = studio::command::EditFilter{whole_source(*source), *name,
                                          *enabled ? FilterChange::Enable : FilterChange::Disable};
  } else if (type == "SetSourceFilterSettings") {
    auto settings = require_value(data, "filterSettings");
    if (!settings) co_return std::unexpected(std::move(settings.error()));
    if (!settings->is_object()) {
      co_return std::unexpected(
          engine::obsws_request_error(engine::kObswsInvalidRequestFieldType, "`filterSettings` must be an object."));
    }
    command = studio::command::SetFilterSettings{whole_source(*source), *name, std::move(*settings)};
  } else if (type != "RemoveSourceFilter") {
    co_return std::unexpected(engine::obsws_request_error(kObswsUnknownRequestType, "Unknown request type."));
  }
  auto running = run_studio_command(engine, std::move(command));
  auto done = co_await std::move(running);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

}  // namespace

bool is_filter_request(std::string_view type) { return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end(); }

async::Task<engine::ObswsResult<json::Value>> handle_filter_request(engine::EngineRef engine, std::string type,
                                                                    json::Value data) {
  auto running = filter_request(std::move(engine), std::move(type), std::move(data));
  co_return co_await std::move(running);
}

}  // namespace corvalith::server
