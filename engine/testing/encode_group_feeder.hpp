// Tests only: stands for the Studio's encoders behind an EncodeGroupHost. Every
// encode group the host opens gets a looping clip played into its hub, after
// the clip's headers; a hub opened again gets the headers again and keeps its
// one encoder.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "engine/testing/encode_group_host.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/hub_player.hpp"

namespace corvalith::engine::testing {

class EncodeGroupFeeder {
 public:
  // `clip` must outlive the feeder.
  EncodeGroupFeeder(std::shared_ptr<EncodeGroupHost> host, const std::vector<golive::testing::FileTag>& clip,
                    golive::StreamMetadata metadata)
      : thread_([this, host = std::move(host), &clip, metadata](std::stop_token stop) {
          std::size_t seen = 0;
          while (!stop.stop_requested()) {
            const auto hubs = host->hubs();
            for (; seen < hubs.size(); ++seen) {
              golive::testing::send_clip_headers(*hubs[seen], clip, metadata);
              auto& player = players_[hubs[seen].get()];
              if (!player) player = std::make_unique<golive::testing::ClipPlayer>(hubs[seen], clip, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}

 private:
  std::map<golive::MediaHub*, std::unique_ptr<golive::testing::ClipPlayer>> players_;  // the thread's own
  std::jthread thread_;
};

}  // namespace corvalith::engine::testing
