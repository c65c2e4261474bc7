// The vertical cutter: while the main hub carries a stream, FFmpeg reads it as
// FLV on its standard input, crops and scales the vertical picture out of it,
// encodes it and publishes it to the local ingest under the vertical key,
// whose hub the vertical destinations read. Encoders are tried in order, the
// one that worked first next time; the state is published for the go-live view.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "golive/cut_state.hpp"
#include "golive/cutter/cut_command.hpp"
#include "golive/cutter/cutter_tasks.hpp"
#include "golive/golive_config.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::golive {

inline constexpr auto kCutterRunsAfter = std::chrono::seconds(4);
inline constexpr auto kCutterSizeWait = std::chrono::seconds(10);

struct CutterInputs {
  std::filesystem::path ffmpeg;
  std::vector<CutterEncoder> encoders;
  std::string output;  // rtmp://127.0.0.1:{port}/live/{ingest key}v
  CutConfig cut;
};

// Runs until stop is asked or the hub's stream watch closes.
async::Task<void> vertical_cutter(CutterInputs inputs, std::shared_ptr<MediaHub> main_hub,
                                  async::WatchSender<CutState> state, StopReceiver stop);

// "The vertical picture stopped: {}", or "... (ffmpeg ended without saying why)." without a line.
[[nodiscard]] std::string cutter_exit_text(LastLine& slot);

}  // namespace corvalith::golive
