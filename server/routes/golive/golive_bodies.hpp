// The request bodies of the go-live routes. Each refuses members it doesn't
// know; the cut and the advanced settings come as the saved records' forms.
#pragma once

#include <optional>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "golive/destination_edits.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::server {

struct GoLiveDestinationCreate {
  std::string name;
  std::string url;
  std::string key;
  golive::DestinationCanvas canvas = golive::DestinationCanvas::Main;
  std::optional<std::string> brand;
};
CORVALITH_JSON_RECORD(GoLiveDestinationCreate);

struct OrderBody {
  std::vector<golive::OrderItem> destinations;
  bool confirm_upload = false;
  bool confirm_last = false;
};
CORVALITH_JSON_RECORD(OrderBody);

struct TestBody {
  std::string url;
  std::string key;
};
CORVALITH_JSON_RECORD(TestBody);

struct AitumBody {
  bool ok = false;
};
CORVALITH_JSON_RECORD(AitumBody);

struct SourceBody {
  golive::VerticalSource source = golive::VerticalSource::Canvas;
};
CORVALITH_JSON_RECORD(SourceBody);

// A destination's quality as the quality route takes it: the saved form, but a
// member it doesn't know is refused.
struct CustomQualityBody {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  std::optional<golive::VideoCodec> codec;
};
CORVALITH_JSON_RECORD(CustomQualityBody);

struct QualityBody : std::variant<golive::SameAsMain, CustomQualityBody> {
  using variant::variant;
};
CORVALITH_JSON_UNION(QualityBody);

[[nodiscard]] golive::DestinationQuality quality_of(const QualityBody& body);

}  // namespace corvalith::server
