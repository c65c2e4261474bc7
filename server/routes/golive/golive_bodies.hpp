// The request bodies of the go-live routes. Each refuses members it doesn't
// know; the cut and the advanced settings come as the saved records' forms.
#pragma once

#include <optional>
#include <string>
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

}  // namespace corvalith::server
