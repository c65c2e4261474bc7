/*
 * Applies recommended or requested encoder settings, and keeps or undoes them later. Apply merges
 * the settings, writes a journal, changes the Studio, records a pending state under a new
 * generation number and starts a watch task for it. Keep, undo and the watch then meet in that
 * shared record: each decides inside one update call and does its slow work outside it. Apply and
 * both ways into a rollback hold the Encoder lock across their work, while Keep takes no lock and
 * relies on the record's flags.
 */
#include "engine/tasks/auto_config_apply.hpp"

#include <algorithm>
#include <filesystem>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/tuple.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "engine/addresses.hpp"
#include "engine/bus/notice.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/auto_config_watch.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_rollback.hpp"
#include "engine/tasks/studio_settings_apply.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_queue.hpp"
#include "studio/host/studio_locks.hpp"
#include "studio/settings/auto_config_journal.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(AutoConfigApplyRequest, "AutoConfigApplyRequest",
                           json::field("encoder", &AutoConfigApplyRequest::encoder, json::kDefault),
                           json::field("encoder_settings", &AutoConfigApplyRequest::encoder_settings, json::kDefault),
                           json::field("label", &AutoConfigApplyRequest::label, json::kDefault),
                           json::field("video_encoder", &AutoConfigApplyRequest::video_encoder, json::kDefault),
                           json::field("fps", &AutoConfigApplyRequest::fps, json::kDefault),
                           json::field("video_kbps", &AutoConfigApplyRequest::video_kbps, json::kDefault),
                           json::field("scale", &AutoConfigApplyRequest::scale, json::kDefault))

namespace {

using Steady = std::chrono::steady_clock;
using studio::RollbackTrigger;

constexpr std::uint32_t kFpsChoices[] = {24, 25, 30, 48, 50, 60, 120};
constexpr std::size_t kLabelMaxChars = 100;

EngineError invalid(std::string_view m) { return EngineError::invalid(std::string(m)); }

// None when the engine has no data folder; an apply then goes ahead without a journal and there is
// nothing to remove later.
std::optional<std::filesystem::path> journal_path(const Engine& engine) {
  auto data = engine.addresses().data_folder();
  if (!data) return std::nullopt;
  return *data / studio::kAutoConfigPendingFile;
}

// Waits for a save still queued for this path before deleting, since a late write would bring the
// file back. The work blocks, so it runs off the coroutine's thread, and its outcome is ignored.
async::Task<void> remove_journal(const Engine& engine) {
  auto path = journal_path(engine);
  if (!path) co_return;
  auto removing = async::spawn_blocking([p = *path] {
    store::wait_for_queued_save(p);
    store::remove_file_and_bak(p);
  });
  (void)co_await std::move(removing);
}

// Stops at the maximum instead of wrapping to 0, where old generation numbers would come round
// again.
std::uint64_t bump(std::uint64_t g) { return g == UINT64_MAX ? g : g + 1; }

// A scale member: nothing when absent, else the size or none for null.
EngineResult<std::optional<studio::OutputScale>> read_scale(const json::Value& v) {
  // Two optionals tell three cases apart: an object, the member's default, gives an empty outer
  // one; null gives a set outer with an empty inner one; [1280, 720] sets both.
  if (v.is_object()) return std::optional<studio::OutputScale>{};
  if (v.is_null()) return std::optional<studio::OutputScale>{studio::OutputScale{}};
  auto size = json::from_value<std::array<std::uint32_t, 2>>(v);
  if (!size) return std::unexpected(invalid("A field is missing or wrong: scale"));
  return std::optional<studio::OutputScale>{studio::OutputScale{std::in_place, *size}};
}

// The same three cases for a name: an object leaves the encoder alone, null clears it, and
// "h264_nvenc" sets it.
EngineResult<std::optional<std::optional<std::string>>> read_video_encoder(const json::Value& v) {
  using R = std::optional<std::optional<std::string>>;
  if (v.is_object()) return R{};
  if (v.is_null()) return R{std::optional<std::string>{}};
  if (!v.is_string()) return std::unexpected(invalid("A field is missing or wrong: video_encoder"));
  return R{v.get<std::string>()};
}

// The request together with its two JSON members decoded. Later code reads the decoded ones, not
// the raw values still inside req.
struct CheckedRequest {
  AutoConfigApplyRequest req;
  std::optional<studio::OutputScale> scale;
  std::optional<std::optional<std::string>> video_encoder;
};

// Stops at the first member that fails, so a request with several mistakes gets the message of the
// earliest check. Nothing here touches the engine or the Studio.
EngineResult<CheckedRequest> check_request(AutoConfigApplyRequest req) {
  if (req.fps && std::ranges::find(kFpsChoices, *req.fps) == std::end(kFpsChoices)) {
    return std::unexpected(invalid("fps: 24, 25, 30, 48, 50, 60 or 120."));
  }
  // Both ends are allowed: 500 passes and 499 doesn't.
  if (req.video_kbps && (*req.video_kbps < 500 || *req.video_kbps > 60000)) {
    return std::unexpected(invalid("video_kbps: 500 to 60000."));
  }
  auto scale = read_scale(req.scale);
  if (!scale) return std::unexpected(std::move(scale.error()));
  // Only a real size is measured; an absent member and an explicit null both skip the limits. The
  // three stars go through the result, the outer and the inner optional.
  if (*scale && **scale) {
    const auto [w, h] = ***scale;
    if (w < 128 || w > 7680 || h < 72 || h > 4320 || w % 2 != 0 || h % 2 != 0) {
      return std::unexpected(invalid("scale: even sizes from 128x72 to 7680x4320."));
    }
  }
  if (req.encoder && *req.encoder != "hardware" && *req.encoder != "software") {
    return std::unexpected(invalid("encoder: hardware or software."));
  }
  if (req.label) {
    const std::string trimmed(base::trim(*req.label));
    // Measured after trimming, so a label of three spaces counts 0 and is refused.
    const std::size_t n = base::count_chars(trimmed);
    if (n < 1 || n > kLabelMaxChars || base::has_control(trimmed)) {
      return std::unexpected(invalid("label: 1 to 100 characters without control characters."));
    }
    // The trimmed text is what the journal and the view will show.
    req.label = trimmed;
  }
  auto video = read_video_encoder(req.video_encoder);
  if (!video) return std::unexpected(std::move(video.error()));
  return CheckedRequest{std::move(req), std::move(*scale), std::move(*video)};
}

// What the state offers an apply.
struct Carried {
  std::optional<studio::AutoConfigRecommendation> pick;
  std::vector<studio::AutoConfigCandidate> candidates;
  std::optional<studio::AutoConfigUploadCheck> upload_check;
  std::optional<std::uint64_t> duration_ms;
  studio::AutoConfigMode mode = studio::AutoConfigMode::Stream;
  // Set only when the record holds an apply that nobody has kept yet.
  std::optional<studio::StudioSettings> previous;
};

// Copies out of the record what a new apply needs, because that apply later replaces the state. In
// any state other than the three below the result stays empty, with mode Stream.
Carried carried_of(const AutoConfigRecord& r) {
  Carried c;
  if (const auto* d = std::get_if<BenchmarkDone>(&r.state)) {
    c = {d->picked, d->candidates, d->upload_check, d->duration_ms, d->mode, std::nullopt};
  } else if (const auto* p = std::get_if<std::unique_ptr<PendingAutoConfig>>(&r.state)) {
    const auto& a = **p;
    c = {a.picked, a.candidates, a.upload_check, a.duration_ms, a.mode, std::nullopt};
    // Two applies in a row must undo to the start: from 30 fps to 60 and then to 9000 kbps, the
    // second still carries the 30 fps settings. After Keep, the Studio's current settings become
    // the ones to return to.
    if (!a.confirmed) c.previous = a.previous;
  } else if (const auto* b = std::get_if<AutoConfigRolledBack>(&r.state)) {
    c = {b->picked, b->candidates, b->upload_check, b->duration_ms, b->mode, std::nullopt};
  }
  return c;
}

std::string short_error(const EngineError& e) { return to_text(e); }

}  // namespace

async::Task<EngineResult<studio::AutoConfigView>> apply_auto_config(EngineRef engine, AutoConfigApplyRequest body) {
  auto checked = check_request(std::move(body));
  if (!checked) co_return std::unexpected(std::move(checked.error()));
  const CheckedRequest& c = *checked;
  Engine& e = *engine;
  // The journal below goes to the same path, so one left from an earlier run has to be settled
  // before it is overwritten.
  auto settling = apply_pending_auto_config_rollback(engine);
  co_await std::move(settling);

  studio::LockChain locks(e.studio_locks());
  // Held to the end of the function, so no undo or timeout rollback can slip between reading the
  // settings, applying them and recording them.
  co_await locks.take(studio::StudioLock::Encoder);
  if (auto free = refuse_while_benchmark_runs(e); !free) co_return std::unexpected(std::move(free.error()));
  // Read only once the lock is held, as the wait may have let another apply change the record.
  const Carried carried = e.studio().auto_config().update([](AutoConfigRecord& r) { return carried_of(r); });
  // Without a recommendation, one of these three members is needed. A label, scale, video_encoder
  // or encoder_settings alone doesn't count as something to apply.
  if (!carried.pick && !c.req.fps && !c.req.video_kbps && !c.req.encoder) {
    co_return std::unexpected(invalid("Run the benchmark or provide settings to apply."));
  }
  auto host = studio_host_or_unavailable(e);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // Keeps the host alive across the await even if the slot lets go of it.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto reading = held->settings();
  auto current = co_await std::move(reading);
  if (!current) co_return std::unexpected(describe_studio_error(std::move(current.error())));
  const studio::StudioSettings previous = carried.previous ? *carried.previous : *current;

  // Built in layers, each over the last: the Studio's current settings, the recommendation's
  // output settings, then the request's members. With a recommendation of 60 fps and a request for
  // 30, the result is 30.
  studio::StudioSettings next = *current;
  if (const auto& p = carried.pick) copy_output_settings(output_snapshot_of(*p), next);
  if (c.req.encoder) {
    next.encoder = *c.req.encoder;
    // A hardware encoder's name left from before, such as "h264_nvenc", would contradict the
    // choice of software. A video_encoder member in the request is applied next and wins.
    if (*c.req.encoder == "software" && !c.video_encoder) next.video_encoder.reset();
  }
  if (c.video_encoder) next.video_encoder = *c.video_encoder;
  // Replaces the whole map; keys from the recommendation or the current settings are not merged
  // in.
  if (c.req.encoder_settings) next.encoder_settings = *c.req.encoder_settings;
  // An explicit null arrives here as a set outer optional with nothing inside, and so clears the
  // scale.
  if (c.scale) next.scale = *c.scale;
  if (c.req.fps) next.fps = *c.req.fps;
  if (c.req.video_kbps) next.video_kbps = *c.req.video_kbps;
  // Run on the merged result, because the request checks saw neither the recommendation's values
  // nor the Studio's.
  if (auto ok = studio::video_settings_limits(next); !ok) {
    co_return std::unexpected(EngineError::invalid(studio::to_text(ok.error())));
  }
  std::optional<std::string> label = c.req.label;
  // The request's label comes first, then the recommendation's; with neither, the summary derives
  // one from the settings.
  if (!label && carried.pick) label = carried.pick->label;
  auto summary = applied_summary_from_settings(next, label);

  const auto path = journal_path(e);
  // Remembers whether a journal was there already, which is the case for a second apply before
  // Keep. That file still protects the first apply if this one fails.
  bool existed = false;
  if (path) {
    std::error_code ec;
    // With an error code passed, a failed lookup counts as "not there" instead of throwing.
    existed = std::filesystem::exists(*path, ec);
    // Records the settings to return to, not the new ones, so a second apply writes the same
    // snapshot as the first.
    const studio::PendingApply journal{studio::kPendingApplyVersion, take_output_snapshot(previous), carried.mode,
                                       summary.label, static_cast<std::uint64_t>(base::now_unix_ms())};
    auto writing = async::spawn_blocking(
        [p = *path, text = studio::pending_apply_to_json(journal)] { return store::save_file_with_bak(p, text); });
    auto written = co_await std::move(writing);
    // Without the journal a crash before Keep would leave the new settings for
    // good: nothing is applied then.
    if (!written || !*written) {
      // Two layers can fail: the outer result is the blocking task itself, the inner one is the
      // file save.
      const std::string why = !written ? written.error().message : written->error().message();
      base::log_warn("couldn't persist auto-config pending journal error={}", why);
      co_return std::unexpected(EngineError::unavailable(
          "Your current encoder settings couldn't be saved first, so the new ones weren't applied: " + why));
    }
  }
  auto applying = apply_studio_settings(e, next, true);
  if (auto applied = co_await std::move(applying); !applied) {
    // Nothing changed, so a journal made by this call must go, or the next start would restore
    // settings for no reason. One that existed before stays.
    if (path && !existed) {
      auto removing = remove_journal(e);
      co_await std::move(removing);
    }
    co_return std::unexpected(std::move(applied.error()));
  }

  const auto now = Steady::now();
  std::uint64_t generation = 0;
  std::chrono::nanoseconds tick{};
  auto view = e.studio().auto_config().update([&](AutoConfigRecord& r) {
    // The new number retires the watch of an earlier apply: it compares generations on its next
    // tick and ends.
    r.generation = bump(r.generation);
    generation = r.generation;
    tick = r.tuning.watch_tick;
    auto p = std::make_unique<PendingAutoConfig>();
    p->duration_ms = carried.duration_ms;
    p->previous = previous;
    p->applied = summary;
    p->candidates = carried.candidates;
    p->upload_check = carried.upload_check;
    p->picked = carried.pick;
    // The same instant starts the confirm window and is used for the view, so the answer shows the
    // full window.
    p->applied_at = now;
    p->confirm_deadline = now + r.tuning.confirm_window;
    p->watch_duration = r.tuning.watch_window;
    p->mode = carried.mode;
    r.state = std::move(p);
    return auto_config_view_of(r, now);
  });
  autoconfig_progress_json(e, view);
  const auto executor = e.executor();
  // Started after the record is updated, because a watch that doesn't find its own generation
  // pending ends at once.
  async::spawn(executor, "auto-config watch", watch_applied_auto_config(engine, generation, tick));
  co_return view;
}

// Confirms the pending settings in one update call, without the Encoder lock. The
// rollback_in_progress flag settles a race with a rollback: whichever reaches the record first
// wins, and the other gets a conflict.
async::Task<EngineResult<studio::AutoConfigView>> keep_auto_config(EngineRef engine) {
  Engine& e = *engine;
  const auto now = Steady::now();
  auto kept = e.studio().auto_config().update([&](AutoConfigRecord& r) -> EngineResult<void> {
    auto* p = pending_of(r);
    if (p == nullptr)
      return std::unexpected(EngineError::conflict("There are no newly applied settings waiting to be kept."));
    if (p->rollback_in_progress)
      return std::unexpected(EngineError::conflict("Settings rollback is already in progress."));
    p->confirmed = true;
    // Read before the offer is cleared, since it decides below whether the state can go.
    const bool offered = p->rollback_offered;
    p->offer_trigger.reset();
    p->offer_reason.reset();
    p->rollback_offered = false;
    p->rollback_trigger.reset();
    p->rollback_reason.reset();
    // After an offer the watch task has already ended, and past the deadline there is nothing left
    // to observe, so the record goes idle here. Otherwise it stays pending but confirmed, and the
    // running watch clears it later.
    if (offered || (p->watch_deadline && now >= *p->watch_deadline)) r.state = std::monostate{};
    return {};
  });
  if (!kept) co_return std::unexpected(std::move(kept.error()));
  // Comes after the confirmation; a journal left behind would make the next start undo the kept
  // settings.
  auto removing = remove_journal(e);
  co_await std::move(removing);
  auto view = auto_config_view(e);
  autoconfig_progress_json(e, view);
  co_return view;
}

// Claims the pending state, puts the earlier output settings back into the Studio, then records
// the outcome. It takes no lock itself: both callers here hold the Encoder lock. A given
// generation limits it to that one apply, while none means whatever is pending now.
async::Task<EngineResult<studio::AutoConfigView>> rollback_auto_config(EngineRef engine,
                                                                       std::optional<std::uint64_t> expected,
                                                                       std::string reason, RollbackTrigger trigger) {
  Engine& e = *engine;
  // What is copied out of the record, so the Studio can be awaited without holding the record.
  struct Taken {
    studio::OutputSnapshot snapshot;
    AutoConfigRolledBack back;
  };
  auto taking = e.studio().auto_config().update([&](AutoConfigRecord& r) -> EngineResult<Taken> {
    if (expected && *expected != r.generation)
      return std::unexpected(EngineError::conflict("Rollback generation changed."));
    auto* p = pending_of(r);
    if (p == nullptr) return std::unexpected(EngineError::conflict("There are no applied settings to undo."));
    // Keep beats a timeout that fires late. A user's undo is still accepted after Keep, as long as
    // the state is pending.
    if (trigger == RollbackTrigger::Timeout && p->confirmed) {
      return std::unexpected(EngineError::conflict("Settings were already confirmed by Keep."));
    }
    if (p->rollback_in_progress) return std::unexpected(EngineError::conflict("Rollback already in progress."));
    // From here on Keep and a second rollback are refused, until the state is replaced or the flag
    // is cleared after a failure.
    p->rollback_in_progress = true;
    return Taken{take_output_snapshot(p->previous),
                 {p->duration_ms, reason, applied_summary_from_settings(p->previous, std::nullopt), p->candidates,
                  p->upload_check, p->picked, p->mode, trigger}};
  });
  if (!taking) co_return std::unexpected(std::move(taking.error()));
  Taken taken = std::move(*taking);

  // Captures by reference, which holds because this function awaits the coroutine while the lambda
  // and the captured locals are still alive.
  auto put_back = [&]() -> async::Task<EngineResult<void>> {
    auto host = studio_host_or_unavailable(e);
    if (!host) co_return std::unexpected(std::move(host.error()));
    std::shared_ptr<studio::StudioHost> held = std::move(*host);
    auto reading = held->settings();
    auto current = co_await std::move(reading);
    if (!current) co_return std::unexpected(describe_studio_error(std::move(current.error())));
    studio::StudioSettings settings = std::move(*current);
    // Laid over freshly read settings, so only the output settings go back; a canvas width changed
    // since the apply stays.
    copy_output_settings(taken.snapshot, settings);
    auto applying = apply_studio_settings(e, std::move(settings), true);
    auto applied = co_await std::move(applying);
    if (!applied) co_return std::unexpected(std::move(applied.error()));
    co_return EngineResult<void>{};
  };
  auto putting = put_back();
  if (auto done = co_await std::move(putting); !done) {
    // Frees the claim, so the user can try Undo again. The journal stays on disk, because the
    // earlier settings are not back yet.
    e.studio().auto_config().update([&](AutoConfigRecord& r) {
      if (expected && *expected != r.generation) return;
      if (auto* p = pending_of(r)) p->rollback_in_progress = false;
    });
    co_return std::unexpected(std::move(done.error()));
  }
  // Removed only after the Studio has accepted the earlier settings; until then it is what a
  // restart would restore from.
  auto removing = remove_journal(e);
  co_await std::move(removing);
  const auto now = Steady::now();
  bool changed = false;
  auto view = e.studio().auto_config().update([&](AutoConfigRecord& r) {
    // Checked again after the awaits: with an expected generation, a newer apply's state must not
    // be overwritten.
    if (!(expected && *expected != r.generation)) {
      r.state = std::move(taken.back);
      changed = true;
    }
    return auto_config_view_of(r, now);
  });
  // A newer generation owns the record, so its view is returned without progress or a notice.
  if (!changed) co_return view;
  autoconfig_progress_json(e, view);
  // A user who pressed Undo knows already; only the automatic rollbacks are announced.
  if (trigger != RollbackTrigger::UserUndo) {
    publish_notice(e,
                   Notice{trigger == RollbackTrigger::Timeout ? "Encoder settings rolled back (no confirmation in 30 s)"
                                                              : "Encoder settings rolled back after dropped frames",
                          "auto_config_rollback", reason, std::nullopt, NoticeLevel::Warn});
  }
  co_return view;
}

async::Task<EngineResult<studio::AutoConfigView>> undo_auto_config(EngineRef engine) {
  // Stays in this frame while the rollback is awaited, so the lock covers all of it.
  studio::LockChain locks(engine->studio_locks());
  co_await locks.take(studio::StudioLock::Encoder);
  auto rolling = rollback_auto_config(engine, std::nullopt, std::string(kUndoReason), RollbackTrigger::UserUndo);
  co_return co_await std::move(rolling);
}

// Samples the Studio's statistics once per tick, lets watch_tick judge them against the record,
// and acts on the answer. The judgement is made inside the update and the awaiting done outside,
// so each action has to allow for a record that changed in between.
async::Task<void> watch_applied_auto_config(EngineRef engine, std::uint64_t generation, std::chrono::nanoseconds tick) {
  Engine& e = *engine;
  for (bool first = true;; first = false) {
    // The first sample is taken at once; the pause comes only before later ones, also after a
    // continue.
    if (!first) {
      auto sleeping = async::sleep_for(tick);
      co_await std::move(sleeping);
    }
    std::optional<json::Value> stats;
    // Without a host or an answer the tick still runs with no statistics, so the time limits keep
    // counting.
    if (auto host = studio_host_or_unavailable(e)) {
      std::shared_ptr<studio::StudioHost> held = std::move(*host);
      auto asking = held->stats();
      if (auto got = co_await std::move(asking)) stats = std::move(*got);
    }
    const WatchSample sample = watch_sample_of(stats);
    const auto now = Steady::now();
    std::optional<studio::AutoConfigView> offered_view;
    std::string offer_text;
    const WatchStep next = e.studio().auto_config().update([&](AutoConfigRecord& r) -> WatchStep {
      auto* p = pending_of(r);
      // Another apply, an undo or a save that dropped the pending state ends this watch.
      if (r.generation != generation || p == nullptr) return WatchStep::End;
      const WatchStep step = watch_tick(*p, sample, now);
      if (step == WatchStep::Offer) {
        // Copied while the record is held, as the pending state may be gone by the time the notice
        // is sent.
        offer_text = p->rollback_reason.value_or("");
        offered_view = auto_config_view_of(r, now);
      }
      return step;
    });
    switch (next) {
      case WatchStep::Wait:
        continue;
      case WatchStep::End:
        co_return;
      case WatchStep::Offer:
        autoconfig_progress_json(e, *offered_view);
        publish_notice(e, Notice{"Encoder dropped frames during your stream — rollback ready",
                                 "auto_config_rollback_offer", offer_text, std::nullopt, NoticeLevel::Warn});
        co_return;
      case WatchStep::EndOfWatch: {
        std::optional<studio::AutoConfigView> idle;
        // A second update, so the generation is compared again: an apply may have come in since
        // the tick was judged, and its state must stay.
        e.studio().auto_config().update([&](AutoConfigRecord& r) {
          if (r.generation != generation) return;
          r.state = std::monostate{};
          idle = auto_config_view_of(r, Steady::now());
        });
        if (idle) autoconfig_progress_json(e, *idle);
        co_return;
      }
      case WatchStep::TimeoutRollback: {
        studio::LockChain locks(e.studio_locks());
        // The wait can be long enough for another apply to finish. Passing the generation makes
        // the rollback refuse in that case.
        co_await locks.take(studio::StudioLock::Encoder);
        auto rolling =
            rollback_auto_config(engine, generation, std::string(kTimeoutRollbackReason), RollbackTrigger::Timeout);
        auto rolled = co_await std::move(rolling);
        if (rolled) co_return;
        // Keep may have arrived while the lock was awaited. The settings then stay and the watch
        // goes on looking for dropped frames; leaving this scope releases the lock.
        if (auto_config_view(e).confirmed) continue;
        base::log_warn("auto-config timeout rollback failed error={}", short_error(rolled.error()));
        co_return;
      }
    }
  }
}

}  // namespace corvalith::engine
