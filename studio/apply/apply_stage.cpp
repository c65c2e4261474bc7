/*
 * Starts, keeps and stops the threads that push outside pictures into engine sources. Each step
 * works on a copied list of the wanted sources: it first sweeps out feeders that no longer match,
 * then points each remaining one at its current engine input or starts a new one. Feeders sit in
 * tables of the stage's apply state, keyed by source name, and share their target and control
 * objects with their thread through shared pointers. The sweep has to come first, because a
 * changed source is restarted by being missing from the table when the start loop reaches it.
 */
#include "studio/apply/apply_stage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "studio/apply/background_removal.hpp"
#include "studio/document/apply_state.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/source_selections.hpp"
#include "studio/services/net_media_args.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::uint32_t kNetworkTimeoutS = 10;
constexpr std::uint32_t kLongestReconnectS = 60;
constexpr std::uint32_t kDefaultPageWidth = 800;
constexpr std::uint32_t kDefaultPageHeight = 600;
constexpr std::uint32_t kDefaultPageFps = 30;
constexpr std::uint32_t kFastestPageFps = 60;

using Engine = ziroraraz::MediaEngine;

struct Wanted {
  std::string name;
  json::Value detail;  // the NDI sender's name, or a copy of the settings
};

// The wanted sources of one kind, in document order, picked from the document's
// "sources" under a read borrow held only for the pick.
template <class Select, class Detail>
std::vector<Wanted> wanted_list(Stage& stage, Select select, Detail detail) {
  // An empty list is an instruction and not a skip: the sweep that gets it drops every feeder of
  // that kind.
  std::vector<Wanted> out;
  auto doc = stage.document.read();
  if (!doc) return out;
  const Value* sources = sources_of(**doc);
  if (sources == nullptr) return out;
  // The braces evaluate from left to right and the two parts move different members out of the
  // pick, so neither reads a moved-from value.
  for (auto& picked : select(*sources)) out.push_back({std::move(picked.name), detail(picked)});
  return out;
}

// The pointer leads into the list, so it holds just as long as the list lives and isn't changed.
const Wanted* wanted_named(const std::vector<Wanted>& list, std::string_view name) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const Wanted& w) { return w.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// The engine source a feeder of that name pushes into, or null (skipped silently).
std::shared_ptr<ziroraraz::ExternalFeed> pushed_input(Engine& engine, const std::string& name) {
  // Both lookups can come back empty: the engine may have no source of that name, or the source
  // may take no pushed frames. The steps then go on to the next source and look again on the next
  // pass.
  const auto entry = engine.source_entry_by_name(name);
  if (!entry) return nullptr;
  return engine.frame_feed_of(entry->id);
}

// One debug line the first time a slot is found empty.
bool slot_filled(ApplyState& state, bool filled, std::string_view what) {
  // The flag is shared by NDI, network media and web pages, so one line is written for all of
  // them, naming the kind that was met first.
  if (!filled && !state.told_empty_slots) {
    state.told_empty_slots = true;
    base::log_debug(kTarget, "the Studio services aren't here yet: {} and the other fed sources show no picture", what);
  }
  return filled;
}

// The name is copied into the closure because the caller's view may end before the thread reads
// it. Starting a thread throws std::system_error when the system refuses one, so each caller
// catches that.
template <class Body>
std::thread named_thread(std::string_view name, Body body) {
  return std::thread([name = std::string(name), body = std::move(body)]() mutable {
    async::name_current_thread(name);
    body();
  });
}

// The caller holds the table's write borrow during the whole walk. Erasing hands back the next
// entry, which keeps the iterator valid after a removal.
template <class Table, class Keep>
void sweep(Table& table, Keep keep) {
  for (auto it = table.begin(); it != table.end();) {
    if (keep(it->first, *it->second)) {
      ++it;
    } else {
      it = table.erase(it);  // stops the feeder
    }
  }
}

// Both tables are borrowed for writing up front and the step is given up if either can't be had,
// so receivers and remembered failures change together.
void ndi_step(Stage& stage, Engine& engine) {
  auto& state = *stage.applied;
  const auto wanted =
      wanted_list(stage, ndi_input_sources, [](NdiInputSource& s) { return Value(std::move(s.ndi_name)); });
  auto receivers = state.ndi_receivers.write();
  auto failures = state.ndi_failures.write();
  if (!receivers || !failures) return;
  // A receiver stays only while its source is wanted under the same sender name. A changed sender
  // drops it here, and the loop below starts a new one in the same pass.
  sweep(**receivers, [&](const std::string& name, const NdiReceiver& r) {
    const Wanted* w = wanted_named(wanted, name);
    return w != nullptr && w->detail.get_ref<const std::string&>() == r.sender;
  });
  // Forgetting the failures of sources that are gone means a source added again under the same
  // name gets its warning again.
  std::erase_if(**failures, [&](const auto& entry) { return wanted_named(wanted, entry.first) == nullptr; });
  const auto& services = stage.studio();
  for (const auto& w : wanted) {
    auto input = pushed_input(engine, w.name);
    if (!input) continue;
    if (const auto it = (*receivers)->find(w.name); it != (*receivers)->end()) {
      // The thread keeps running and only its destination changes; without this it would go on
      // pushing into the input it was started with.
      it->second->target->replace(std::move(input));
      continue;
    }
    // Both hooks are needed: one loads the NDI runtime, the other is the thread's body.
    if (!slot_filled(state, services.load_ndi_runtime && services.run_ndi_receiver, "NDI sources")) continue;
    std::string failed;
    if (auto runtime = services.load_ndi_runtime(); !runtime) {
      failed = runtime.error();
    } else {
      auto receiver = std::make_unique<NdiReceiver>();
      receiver->sender = w.detail.get<std::string>();
      receiver->target = std::make_shared<FeedTarget>(std::move(input));
      // The job gets the same flag and target objects, so a change made through the table's entry
      // reaches the running thread.
      receiver->stop = std::make_shared<std::atomic<bool>>(false);
      try {
        receiver->thread =
            named_thread("corvalith-ndi-in",
                         [body = services.run_ndi_receiver,
                          job = NdiReceiveJob{receiver->sender, receiver->target, receiver->stop}] { body(job); });
        (*failures)->erase(w.name);
        (**receivers)[w.name] = std::move(receiver);
        // Leaves out the failure path below, which is for a runtime that didn't load or a thread
        // that didn't start.
        continue;
      } catch (const std::system_error& e) {
        failed = e.what();
      }
    }
    // A first failure finds an empty text here and is logged; the same text on later passes stays
    // quiet. Failures "a", "a", "b" in three passes give two warnings, on the first and the third.
    auto& last = (**failures)[w.name];
    if (last != failed) base::log_warn(kTarget, "an NDI source didn't start: {} source={}", failed, w.name);
    last = std::move(failed);
  }
}

// Unlike a web page, a network feeder gets its settings once, in its job, so a change of settings
// means a new feeder.
void net_media_step(Stage& stage, Engine& engine, const std::vector<Wanted>& wanted) {
  auto& state = *stage.applied;
  auto feeders = state.net_media.write();
  if (!feeders) return;
  // Compares the whole settings value, so a change of any key, not just the address, ends the
  // feeder.
  sweep(**feeders, [&](const std::string& name, const NetMediaFeeder& f) {
    const Wanted* w = wanted_named(wanted, name);
    return w != nullptr && deep_equal(w->detail, f.settings);
  });
  const auto& services = stage.studio();
  for (const auto& w : wanted) {
    auto input = pushed_input(engine, w.name);
    if (!input) continue;
    if (const auto it = (*feeders)->find(w.name); it != (*feeders)->end()) {
      it->second->target->replace(std::move(input));
      continue;
    }
    if (!slot_filled(state, static_cast<bool>(services.run_net_media), "network media")) continue;
    const auto fail = [&](std::string_view text) {
      base::log_warn(kTarget, "a network media source didn't start: {} source={}", text, w.name);
    };
    const auto ffmpeg = ziroraraz::engine_ffmpeg_path();
    if (!ffmpeg) {
      fail("Media from a network address needs FFmpeg: pick x264 once in Settings and Corvalith fetches it.");
      continue;
    }
    const auto address = text_or_empty(w.detail, "input");
    if (address.empty()) {
      fail("The media source has no address to read.");
      continue;
    }
    // The arguments are built only to learn whether the address is accepted, and the result is
    // dropped.
    if (!build_net_media_args(w.detail, "", true, false, true, std::chrono::seconds(kNetworkTimeoutS))) {
      fail(
          "The media source's address isn't one Corvalith opens from the network (rtmp, rtsp, srt, http, https, "
          "udp and the like, connecting out).");
      continue;
    }
    // This only warns; the feeder is still started.
    if (credentials_withheld(address, text_or_empty(w.detail, "ffmpeg_options"))) {
      base::log_warn(kTarget,
                     "a network media source's credentials (Authorization, Cookie) are not sent: its address isn't "
                     "https://");
    }
    auto feeder = std::make_unique<NetMediaFeeder>();
    // Kept so that the next pass can compare it with the document; the job carries a copy of its
    // own.
    feeder->settings = w.detail;
    feeder->target = std::make_shared<FeedTarget>(std::move(input));
    feeder->stop = std::make_shared<std::atomic<bool>>(false);
    feeder->wake = std::make_shared<WakeSignal>();
    feeder->child = std::make_shared<ChildSlot>();
    // Stop flag, wake signal and child slot are the same objects in feeder and job, which is how
    // the table's side reaches the thread and its FFmpeg child.
    NetMediaJob job{*ffmpeg,
                    w.detail,
                    feeder->target,
                    feeder->stop,
                    feeder->wake,
                    feeder->child,
                    reconnect_delay_of(w.detail),
                    kNetworkTimeoutS};
    // The feeder enters the table only after its thread has started. A failed start leaves no
    // entry behind, so the next pass tries again.
    try {
      feeder->thread =
          named_thread("corvalith-net-media", [body = services.run_net_media, job = std::move(job)] { body(job); });
    } catch (const std::system_error& e) {
      fail(std::string("The media source couldn't start: ") + e.what());
      continue;
    }
    (**feeders)[w.name] = std::move(feeder);
  }
}

// A running page is kept through changes of its settings: the new config is sent over its channel
// instead of restarting the browser.
void web_page_step(Stage& stage, Engine& engine, const std::vector<Wanted>& wanted) {
  auto& state = *stage.applied;
  auto feeders = state.web_pages.write();
  if (!feeders) return;
  // Only the name counts here, since changed settings are dealt with in the loop below.
  sweep(**feeders,
        [&](const std::string& name, const WebPageFeeder&) { return wanted_named(wanted, name) != nullptr; });
  const auto& services = stage.studio();
  for (const auto& w : wanted) {
    auto input = pushed_input(engine, w.name);
    if (!input) continue;
    // Worked out for running pages too, because the canvas rate is part of the result: a page
    // asking for 60 on a canvas going from 30 to 60 gets a new "fps" and so counts as changed.
    auto page = web_page_wanted(w.detail, stage.canvas.frame_rate);
    if (const auto it = (*feeders)->find(w.name); it != (*feeders)->end()) {
      auto& feeder = *it->second;
      if (!deep_equal(feeder.settings, page.settings)) {
        (void)feeder.commands->send(page.config);  // a feeder that has ended takes nothing
        // Stored whatever became of the send, so the same change is sent once and not on every
        // pass.
        feeder.settings = std::move(page.settings);
      }
      feeder.target->replace(std::move(input));
      continue;
    }
    if (!slot_filled(state, static_cast<bool>(services.run_web_page), "web pages")) continue;
    const auto browser = find_page_browser();
    if (!browser) {
      base::log_warn(kTarget, "a web page source needs Microsoft Edge or Google Chrome, and neither was found");
      continue;
    }
    auto feeder = std::make_unique<WebPageFeeder>();
    feeder->settings = std::move(page.settings);
    feeder->commands = std::make_shared<WebPageChannel>();
    feeder->target = std::make_shared<FeedTarget>(std::move(input));
    feeder->flag = std::make_shared<std::atomic<bool>>(false);
    // The settings were moved out of the page above, but the config is a separate member and still
    // whole.
    WebPageJob job{*browser, page.config, feeder->commands, feeder->target, feeder->flag};
    try {
      feeder->thread =
          named_thread("corvalith-web-page", [body = services.run_web_page, job = std::move(job)] { body(job); });
    } catch (const std::system_error&) {
      continue;  // the next pass tries again
    }
    (**feeders)[w.name] = std::move(feeder);
  }
}

// A missing, negative, fractional or zero number gives the fallback, and so does one beyond 32
// bits: a width of 4294967296 becomes 800 instead of being cut down to 0.
std::uint32_t unsigned_or(const Value& settings, std::string_view key, std::uint32_t fallback) {
  const Value* v = member(settings, key);
  if (v == nullptr || !v->is_number_unsigned()) return fallback;
  const auto n = v->get<std::uint64_t>();
  return n == 0 || n > 0xFFFFFFFFULL ? fallback : static_cast<std::uint32_t>(n);
}

// The error code overload makes a path that can't be examined count as no file instead of
// throwing.
bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

void apply_stage(Stage& stage) {
  std::shared_ptr<Engine> engine;
  {
    // The shared pointer is copied out and the borrow ends with this block, so the engine stays
    // alive for the pass without its cell being held.
    auto cell = stage.engine.read();
    if (!cell || !**cell) return;
    engine = **cell;
  }
  ndi_step(stage, *engine);
  const auto settings = [](SourceWithSettings& s) { return std::move(s.settings); };
  // These lists are copies, so their document borrows are over before the steps start or stop
  // threads.
  const auto pages = wanted_list(stage, web_page_sources, settings);
  const auto network = wanted_list(stage, network_media_sources, settings);
  net_media_step(stage, *engine, network);
  sync_background_removal(stage, engine);
  web_page_step(stage, *engine, pages);
}

std::uint32_t reconnect_delay_of(const Value& settings) {
  const Value* v = member(settings, "reconnect_delay_sec");
  if (v == nullptr || !v->is_number_unsigned()) return 1;
  // Clamped as 64 bits before narrowing, so 4294967297 gives 60 and doesn't wrap round to 1. A 0
  // becomes 1.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v->get<std::uint64_t>(), 1, kLongestReconnectS));
}

bool credentials_withheld(std::string_view address, std::string_view ffmpeg_options) {
  // The options are parsed into a local copy that stripping may change freely; only its answer is
  // used.
  auto options = parse_ffmpeg_options(ffmpeg_options);
  return strip_net_media_credentials(address, options);
}

WebPageWanted web_page_wanted(const Value& settings, std::uint32_t frame_rate) {
  WebPageWanted out;
  const std::uint32_t width = unsigned_or(settings, "width", kDefaultPageWidth);
  const std::uint32_t height = unsigned_or(settings, "height", kDefaultPageHeight);
  const std::uint32_t asked = unsigned_or(settings, "fps", kDefaultPageFps);
  // Never above the canvas rate and never below 1: asking for 30 on a canvas of 25 gives 25, and a
  // canvas rate of 0 counts as 1.
  const std::uint32_t fps = std::max<std::uint32_t>(1, std::min(asked, std::max<std::uint32_t>(frame_rate, 1)));
  out.settings = settings;
  // Only an object can take the key; other settings are kept as they are and the config falls back
  // to its defaults.
  if (out.settings.is_object()) out.settings["fps"] = fps;
  const std::string address = bool_member(settings, "is_local_file") == std::optional<bool>(true)
                                  ? "file://" + std::string(text_or_empty(settings, "local_file"))
                                  : std::string(text_or_empty(settings, "url"));
  // The page is told at most 60 while the settings keep the uncapped rate: asking for 120 on a
  // canvas of 144 stores 120 and sends 60.
  out.config = WebPageConfig{page_address(address), std::string(text_or_empty(settings, "css")),
                             std::max<std::uint32_t>(width, 1), std::max<std::uint32_t>(height, 1),
                             std::min(fps, kFastestPageFps)};
  return out;
}

std::string page_address(std::string_view address) {
  constexpr std::string_view kFile = "file://";
  if (!address.starts_with(kFile)) return std::string(address);
  // Has to come before the next check, which reads the character after the prefix.
  if (address.size() == kFile.size()) return "file:///";
  if (address[kFile.size()] == '/') return std::string(address);
  std::string rest(address.substr(kFile.size()));
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return "file:///" + rest;
}

std::optional<std::filesystem::path> find_page_browser() {
  // The order of the candidates is their priority. None is checked until the end, so an override
  // that names no file falls through to the others.
  std::vector<std::filesystem::path> candidates;
  if (const char* own = std::getenv("CORVALITH_BROWSER")) candidates.emplace_back(own);
  for (const char* folder : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    if (const char* base = std::getenv(folder)) {
      candidates.push_back(std::filesystem::path(base) / "Microsoft" / "Edge" / "Application" / "msedge.exe");
      candidates.push_back(std::filesystem::path(base) / "Google" / "Chrome" / "Application" / "chrome.exe");
    }
  }
  // Here the same browsers are programs on PATH.
  const char* path = std::getenv("PATH");
  for (const char* program : {"microsoft-edge", "google-chrome", "chromium"}) {
    if (path == nullptr) break;
    // The lookup's result is used as a folder, to which the program's name is added.
    if (auto found = ziroraraz::find_on_path(path, program)) candidates.push_back(*found / program);
  }
  for (const auto& c : candidates) {
    if (is_file(c)) return c;
  }
  return std::nullopt;
}

}  // namespace corvalith::studio
