// Tests only: obs-websocket requests run through the request runner on an
// engine whose Studio host is a FakeStudio; each answer reduced to its code,
// comment and data.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/testing/fake_studio.hpp"

namespace corvalith::server::testing {

inline json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

class ObswsRequestTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::set_studio_host(*engine_, studio_);
  }
  json::Value ask(std::string_view type, std::string_view data = "{}") {
    auto r = run(obsws_run_request(engine_, json::Value{{"requestType", std::string(type)}, {"requestData", parse(data)}}));
    json::Value out{{"code", r["requestStatus"]["code"]}};
    if (r["requestStatus"].contains("comment")) out["comment"] = r["requestStatus"]["comment"];
    if (r.contains("responseData")) out["data"] = r["responseData"];
    return out;
  }
  std::shared_ptr<FakeStudio> studio_ = std::make_shared<FakeStudio>();
};

}  // namespace corvalith::server::testing
