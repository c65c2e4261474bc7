// Tests only: the Studio opened from a collection and a profile written into a data
// folder of the test's own, as a user's start opens it, and closed at the end with
// its outputs drained and its saves written.
//
//   struct OpenStudio : testing::StudioOnFolder {
//     OpenStudio() { open(kCollection, R"({"width":320,"height":180,"fps":30})"); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::studio::testing {

class StudioOnFolder {
 public:
  StudioOnFolder() = default;
  StudioOnFolder(const StudioOnFolder&) = delete;
  StudioOnFolder& operator=(const StudioOnFolder&) = delete;
  ~StudioOnFolder() {
    using namespace std::chrono_literals;
    (void)drain_studio_outputs(close_studio_outputs(state), 6s);
    (void)close_studio(state, StudioContext{data.path(), services}, false);
    EXPECT_TRUE(store::wait_for_saves(10s));
  }

  // Writes both files as the library's "untitled" ones, then opens the Studio on them.
  void open(std::string_view collection, const std::string& profile) {
    using namespace std::chrono_literals;
    write(store::LibraryKind::Collections, std::string(collection));
    write(store::LibraryKind::Profiles, profile);
    store::save_studio_library(data.path(), store::default_library());
    EXPECT_TRUE(store::wait_for_saves(5s));
    auto opened = open_studio(state, StudioContext{data.path(), services}, {});
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    (void)studio_settings(state, data.path());
  }

  store::testing::TempFolder data;
  // None by default; a test that lists sound or starts feeders sets the desktop's before opening.
  StageServices services;
  StudioState state;

 private:
  void write(store::LibraryKind kind, const std::string& text) {
    const auto file = store::studio_file_path(data.path(), kind, "untitled");
    std::filesystem::create_directories(file.parent_path());
    store::testing::write_plain(file, text);
  }
};

}  // namespace corvalith::studio::testing
