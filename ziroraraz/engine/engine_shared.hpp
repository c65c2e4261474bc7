// What the engine's threads and operations share: the state behind its one lock,
// the renderer, the stop flag, the status board the user interface reads when the
// state is busy, and the services the engine was started with.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "ziroraraz/clock.hpp"
#include "ziroraraz/engine/engine_renderer.hpp"
#include "ziroraraz/engine/engine_state.hpp"
#include "ziroraraz/engine/sound/sound_pump.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/source/source_openers.hpp"

namespace corvalith::ziroraraz {

// The parts of the engine that other subsystems provide. An empty one answers with
// the engine error for a capability this engine does not have yet.
struct EngineServices {
  RendererFactory renderer;  // empty: the compositor
  SourceOpener open_device;
  PictureMaker decode_picture_file;
  PictureSourceOpener open_picture;  // when set, picture sources open through it instead
  PictureMaker render_text;
  EngineClock* clock = nullptr;  // empty: the system clock
  KeepAwakeHook keep_awake;      // empty: nobody asks the system to stay awake
  AudioCommandSender audio_commands;  // empty: the engine starts its own audio engine
  bool start_watchdog = true;
};

struct FrameJob;
class TextRenderer;

struct EngineShared {
  std::mutex lock;
  EngineState state;
  std::vector<std::unique_ptr<FrameJob>> frame_jobs;  // renderings waiting for the taps

  std::shared_ptr<EngineRenderer> renderer;
  EngineServices services;
  AudioCommandSender send_audio;  // empty: the engine runs without sound
  std::optional<ChannelSender<SoundPumpCommand>> sound_pump_commands;  // none: no sound pump runs
  std::shared_ptr<TextRenderer> text;  // the text system the text-drawing sources share
  EngineClock* clock = nullptr;
  std::atomic<bool> stop_requested{false};
  // 0 to 2 while the card keeps the frame waiting; previews slow down by 2 to its power.
  std::atomic<std::uint8_t> load_level{0};

  std::mutex status_lock;
  StatusSnapshot status_board;

  // The watchdog's done signal: set when its loop ends, waited on by the shutdown.
  std::mutex watchdog_lock;
  std::condition_variable watchdog_cv;
  bool watchdog_done = false;
  std::atomic<bool> watchdog_kick{false};
  std::shared_ptr<WorkerCounter> reopen_workers = std::make_shared<WorkerCounter>(0);  // in the whole engine

  // The newest keep-awake mark handed to the hook.
  std::mutex keep_awake_lock;
  std::uint64_t keep_awake_applied = 0;
};

}  // namespace corvalith::ziroraraz
