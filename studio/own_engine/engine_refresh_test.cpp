// The refresh reaching a real media engine on lavapipe: a frame drawn after an edit
// shows the change, temporary states show only on the engine's pictures, the item
// transform's fast path moves the engine's item without a new revision, and the
// apply pass feeds NDI and web page sources through the Studio services' slots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "studio/document/apply_state.hpp"
#include "studio/document/item_view.hpp"
#include "studio/edits/audio_edits.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/item_transform_edit.hpp"
#include "studio/edits/temporary_states.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/services/studio_services.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::stage_of;

// A red canvas with a green box in its top-left quarter.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Green","settings":{"color":4278255360,"width":32,"height":18},
   "filters":[{"id":"color_filter_v2","versioned_id":"color_filter_v2","name":"Dim","enabled":false,
               "settings":{"brightness":-1.0}}]},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":2,"items":[
    {"name":"Red","id":1,"pos":{"x":0.0,"y":0.0},"align":5},
    {"name":"Green","id":2,"pos":{"x":0.0,"y":0.0},"align":5}]}}]})";

constexpr Canvas kSmall{64, 36, 30};

std::array<int, 4> pixel(const ziroraraz::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const auto at = (std::size_t{y} * image.width + x) * 4;
  return {image.bytes[at], image.bytes[at + 1], image.bytes[at + 2], image.bytes[at + 3]};
}

bool near(std::array<int, 4> got, std::array<int, 4> want) {
  for (int k = 0; k < 4; ++k) {
    if (std::abs(got[k] - want[k]) > 8) return false;
  }
  return true;
}

constexpr std::array<int, 4> kRed{255, 0, 0, 255};
constexpr std::array<int, 4> kGreen{0, 255, 0, 255};
constexpr std::array<int, 4> kBlack{0, 0, 0, 255};

// The program picture, once the frame loop has drawn what the engine holds now.
ziroraraz::RgbaImage program_of(ziroraraz::MediaEngine& engine) {
  auto picture = engine.program_picture();
  EXPECT_TRUE(picture) << (picture ? "" : ziroraraz::engine_error_text(picture.error()));
  return picture ? std::move(*picture) : ziroraraz::RgbaImage{};
}

TEST(EngineRefresh, AFrameDrawnAfterAnEditShowsIt) {
  auto stage = stage_of(kCollection, kSmall);
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  EXPECT_TRUE(near(pixel(program_of(**engine), 8, 8), kGreen));

  ASSERT_TRUE(place_item_at(*stage, "Main", 2, 32, 18));
  EXPECT_EQ(stage->revision, 1U);
  const auto moved = program_of(**engine);
  EXPECT_TRUE(near(pixel(moved, 8, 8), kRed));
  EXPECT_TRUE(near(pixel(moved, 40, 24), kGreen));

  // Shown hidden on the engine only: the document keeps its own "visible".
  ASSERT_TRUE(set_item_visibility_override(*stage, "Main", 2, false));
  EXPECT_TRUE(near(pixel(program_of(**engine), 40, 24), kRed));
  EXPECT_FALSE(document_of(*stage)["sources"][2]["settings"]["items"][1].contains("visible"));
  ASSERT_TRUE(set_item_visibility_override(*stage, "Main", 2, std::nullopt));
  EXPECT_TRUE(near(pixel(program_of(**engine), 40, 24), kGreen));

  // A filter switched on for the engine only darkens the box; the saved one stays off.
  ASSERT_TRUE(set_filter_state_override(*stage, "Green", "Dim", FilterStateMode::On));
  EXPECT_TRUE(near(pixel(program_of(**engine), 40, 24), kBlack));
  EXPECT_EQ(document_of(*stage)["sources"][1]["filters"][0]["enabled"], false);
  EXPECT_EQ(set_filter_state_override(*stage, "Green", "Glow", FilterStateMode::On).error().text,
            "\"Green\" has no filter called \"Glow\".");
}

TEST(EngineRefresh, TheItemTransformMovesTheEnginesItemInPlace) {
  auto stage = stage_of(kCollection, kSmall);
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  auto box = item_box(*stage, "Main", 2);
  ASSERT_TRUE(box);
  box->x = 32;
  box->y = 18;
  const auto view = apply_item_transform(*stage, "Main", 2, *box);
  ASSERT_TRUE(view) << view.error().text;
  EXPECT_EQ(stage->revision, 0U);  // nothing was handed to the engine but the one transform
  EXPECT_EQ(view->frame, (std::vector<float>{32, 0, 0, 18, 32, 18}));
  EXPECT_TRUE(near(pixel(program_of(**engine), 40, 24), kGreen));
  EXPECT_TRUE(near(pixel(program_of(**engine), 8, 8), kRed));

  box->bounds = "Fit";
  EXPECT_EQ(apply_item_transform(*stage, "Main", 2, *box).error().text,
            R"(bounds: one of ["none", "stretch", "fit", "fill", "width", "height", "max"].)");
  EXPECT_EQ(apply_item_transform(*stage, "Main", 9, ItemBox{}).error().text, "\"Main\" has no item 9.");
}

// Feeder bodies standing in for the Studio services: each records what it was given
// and runs until it is told to stop.
struct Feeders {
  std::mutex lock;
  std::vector<std::string> started;
  std::atomic<int> stopped{0};
  std::vector<WebPageConfig> configs;
};

StageServices fake_services(const std::shared_ptr<Feeders>& seen) {
  auto studio = std::make_shared<StudioServices>();
  studio->load_ndi_runtime = [] { return std::expected<void, std::string>(); };
  studio->run_ndi_receiver = [seen](NdiReceiveJob job) {
    {
      std::lock_guard l(seen->lock);
      seen->started.push_back("ndi " + job.sender);
    }
    // A blue picture pushed through whatever input the target holds now.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{16} * 16 * 4, 0);
    for (std::size_t k = 0; k < bytes->size(); k += 4) (*bytes)[k + 2] = 255, (*bytes)[k + 3] = 255;
    while (!job.stop->load()) {
      if (auto input = job.target->input()) input->publish(ziroraraz::RgbaPicture{bytes, 16, 16});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    seen->stopped++;
  };
  studio->run_web_page = [seen](WebPageJob job) {
    {
      std::lock_guard l(seen->lock);
      seen->started.push_back("page " + job.first.address);
      seen->configs.push_back(job.first);
    }
    while (auto config = job.commands->receive()) {
      std::lock_guard l(seen->lock);
      seen->configs.push_back(*config);
    }
    seen->stopped++;
  };
  StageServices services;
  services.studio = studio;
  return services;
}

TEST(ApplyPass, FeedersFollowTheDocumentThroughTheServicesSlots) {
  constexpr std::string_view kFed = R"doc({"current_program_scene":"Main","sources":[
    {"id":"ndi_source","versioned_id":"ndi_source","name":"Cam","settings":{"ndi_source_name":"HOST (Cam A)"}},
    {"id":"browser_source","versioned_id":"browser_source","name":"Page",
     "settings":{"url":"http://127.0.0.1/a","width":320,"height":180,"fps":60}},
    {"id":"scene","versioned_id":"scene","name":"Main","settings":{"items":[
      {"name":"Cam","id":1,"align":5,"bounds_type":1,"bounds":{"x":64,"y":36}},{"name":"Page","id":2,"visible":false}]}}]})doc";
  auto seen = std::make_shared<Feeders>();
  setenv("CORVALITH_BROWSER", "/bin/sh", 1);  // any file stands for the browser here
  auto stage = stage_of(kFed, kSmall, fake_services(seen));
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  const auto wait_for = [&](std::size_t started, std::size_t configs) {
    for (int tries = 0; tries < 400; ++tries) {
      {
        std::lock_guard l(seen->lock);
        if (seen->started.size() >= started && seen->configs.size() >= configs) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  wait_for(2, 1);
  {
    std::lock_guard l(seen->lock);
    // Each feeder starts on a thread of its own, so in either order.
    EXPECT_THAT(seen->started, ::testing::UnorderedElementsAre("ndi HOST (Cam A)", "page http://127.0.0.1/a"));
    ASSERT_EQ(seen->configs.size(), 1U);
    EXPECT_EQ(seen->configs[0], (WebPageConfig{"http://127.0.0.1/a", "", 320, 180, 30}));  // the canvas runs at 30
  }
  // The NDI feeder's pictures reach the program.
  bool blue = false;
  for (int tries = 0; tries < 100 && !blue; ++tries) {
    blue = near(pixel(program_of(**engine), 32, 18), {0, 0, 255, 255});
    if (!blue) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(blue);

  // An edit elsewhere restarts nothing.
  ASSERT_TRUE(set_volume_db(*stage, "Cam", -6));
  // A new sender restarts the receiver; a new address is sent to the running page.
  ASSERT_TRUE(edit_named_source(*stage, "Cam", [](json::Value& s) {
    s["settings"]["ndi_source_name"] = "HOST (Cam B)";
  }));
  ASSERT_TRUE(edit_named_source(*stage, "Page", [](json::Value& s) { s["settings"]["url"] = "http://127.0.0.1/b"; }));
  wait_for(3, 2);
  {
    std::lock_guard l(seen->lock);
    ASSERT_EQ(seen->started.size(), 3U);
    EXPECT_EQ(seen->started[2], "ndi HOST (Cam B)");
    ASSERT_EQ(seen->configs.size(), 2U);
    EXPECT_EQ(seen->configs[1].address, "http://127.0.0.1/b");
  }
  EXPECT_EQ(seen->stopped.load(), 1);
  // Gone from the document: stopped.
  ASSERT_TRUE(edit_document(*stage, [](json::Value& d) { d["sources"].erase(1); }));
  EXPECT_EQ(seen->stopped.load(), 2);
  stage.reset();
  EXPECT_EQ(seen->stopped.load(), 3);
  unsetenv("CORVALITH_BROWSER");
}

TEST(ApplyPass, EmptySlotsStartNothing) {
  constexpr std::string_view kFed = R"doc({"sources":[
    {"id":"ndi_source","name":"Cam","settings":{"ndi_source_name":"HOST (Cam A)"}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Cam","id":1}]}}]})doc";
  auto stage = stage_of(kFed, kSmall);
  ASSERT_TRUE(running_engine(*stage));
  auto receivers = stage->applied->ndi_receivers.read();
  ASSERT_TRUE(receivers);
  EXPECT_TRUE((*receivers)->empty());
}

}  // namespace
}  // namespace corvalith::studio
