/*
 * Checks a request on scene collections or profiles, runs it on the Studio or on the library
 * files, and brings the rest of the engine in step. Reads run directly in the caller's task and
 * take no lock here. A change runs in a spawned task that sends its result back through a one-shot
 * channel: it takes the locks, finds out whether the current entry is affected, begins the library
 * change if so, and runs the operation. The locks are released before the follow-up work, which
 * updates go-live state and wakes the obs-websocket side.
 */
#include "engine/tasks/studio_library.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/oneshot.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/golive/studio_video_profile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/golive_tasks/loop/library_change_end.hpp"
#include "engine/jobs/library_job.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/library_change.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_rollback.hpp"
#include "store/db/database.hpp"
#include "store/studio/library.hpp"

namespace corvalith::engine {

namespace {

namespace op = studio::shelf_op;
using studio::ShelfOp;
using Host = std::shared_ptr<studio::StudioHost>;

constexpr base::LogTarget kLog{"corvalith_engine::studio_host"};
constexpr std::size_t kMaxIdBytes = 64;

// Accepts 1 to 64 bytes of ASCII letters, digits and hyphens. "scene-2" passes, while "../a" fails
// at its first dot, so an accepted id holds no path separator.
bool id_allowed(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdBytes) return false;
  for (const char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  return true;
}

EngineResult<void> check_id(std::string_view id) {
  if (id_allowed(id)) return {};
  return std::unexpected(EngineError::invalid("id: one from the list."));
}

EngineResult<void> check_name(std::string_view name) {
  if (auto checked = store::check_entry_name(name); !checked) {
    return std::unexpected(EngineError::invalid(store::to_text(checked.error())));
  }
  return {};
}

// Two failures are possible: the job's own error passes through unchanged, while one from turning
// the answer into JSON is first put through the Studio error description.
EngineResult<json::Value> from_files(EngineResult<LibraryAnswer> job) {
  if (!job) return std::unexpected(std::move(job.error()));
  auto answer = library_answer_json(std::move(*job));
  if (!answer) return std::unexpected(describe_studio_error(std::move(answer.error())));
  return std::move(*answer);
}

// The host is held by value, so the Studio object outlives the wait even if the slot changes
// meanwhile. The engine is only a reference and must be kept alive by the caller.
async::Task<EngineResult<json::Value>> run_shelf_op(const Engine& engine, std::string kind, ShelfOp request,
                                                    Host host) {
  if (host) {
    auto asked = host->library_request(std::move(kind), std::move(request));
    co_return from_host(co_await std::move(asked));
  }
  auto job = library_job(engine.store().data_folder(), library_operation_of(std::move(kind), std::move(request)));
  co_return from_files(co_await std::move(job));
}

// None when the listing can't be had or has another shape.
async::Task<std::optional<std::string>> read_current_entry(const Engine& engine, std::string kind, Host host) {
  // Goes through the same path as the change itself, so the current entry is read from the Studio
  // or the files, whichever the change will use.
  auto listing = run_shelf_op(engine, std::move(kind), op::List{}, std::move(host));
  auto listed = co_await std::move(listing);
  if (!listed || !listed->is_object() || !listed->contains("current")) co_return std::nullopt;
  const auto& current = (*listed)["current"];
  if (!current.is_string()) co_return std::nullopt;
  co_return current.get<std::string>();
}

// The view points into the request, so it must be used before the request is moved. Operations
// other than rename and delete give an empty view.
std::string_view target_id(const ShelfOp& request) {
  if (const auto* r = std::get_if<op::Rename>(&request)) return r->id;
  if (const auto* d = std::get_if<op::Delete>(&request)) return d->id;
  return {};
}

// The new profile's video and output settings reach the go-live plans.
async::Task<void> after_profile_switch(Engine& engine, const studio::StudioSettings& settings) {
  // The status is published last, once both the video profile and the output info have been
  // refreshed.
  store_studio_video_profile(engine.golive(), settings);
  auto refreshing = refresh_studio_output_info(engine);
  (void)co_await std::move(refreshing);
  publish_golive_status(engine);
}

async::Task<EngineResult<json::Value>> mutate_library(EngineRef engine, std::string kind, ShelfOp request) {
  // Read once and used for every step, so an attach or detach midway can't split one change
  // between the Studio and the files.
  const Host host = studio_host_if_present(*engine);
  const bool switching = studio::shelf_op_switches(request);
  const bool profiles = kind == "profiles";
  studio::LockChain locks(engine->studio_locks());
  // A profile switch never overlaps the apply, keep or roll back of an automatic encoder set-up.
  if (profiles && switching) co_await locks.take(studio::StudioLock::Encoder);
  // The encoder lock, when needed, comes before this one. Taking the two in the opposite order
  // elsewhere could leave two tasks waiting for each other.
  co_await locks.take(studio::StudioLock::StudioChange);

  // With "a" current, renaming "a" counts as touching it and renaming "c" doesn't. The current
  // entry is read under the change lock, so no other holder of that lock can switch it between
  // this check and the operation.
  bool touches_current = switching;
  if (studio::shelf_op_names_entry(request)) {
    auto reading = read_current_entry(*engine, kind, host);
    const auto current = co_await std::move(reading);
    // Unknown counts as current: better refuse a rename while live than rename what is on air.
    touches_current = !current || *current == target_id(request);
  }
  // Stays empty when the current entry isn't touched; resetting it later then does nothing.
  std::unique_ptr<studio::LockChain> change;
  if (touches_current) {
    // Before a switch or an import what push-to-hold keys hold goes back; a
    // rename or delete of the current entry leaves it held.
    auto beginning = begin_library_change(*engine, kind, switching);
    auto begun = co_await std::move(beginning);
    // A refusal ends the request before the operation has run.
    if (!begun) co_return std::unexpected(std::move(begun.error()));
    change = std::move(*begun);
  }
  // The request is moved away here, so everything that depends on it, the switching flag and the
  // target id, has to be worked out above.
  auto running = run_shelf_op(*engine, kind, std::move(request), host);
  auto done = co_await std::move(running);
  // Done only after a successful switch, so a failed one keeps the pending set-up, and still under
  // the encoder lock taken above.
  if (done && switching && profiles) {
    // An unconfirmed encoder set-up belonged to the profile left behind.
    auto discarding = async::spawn_blocking([&engine] { discard_pending_auto_config(*engine); });
    (void)co_await std::move(discarding);
  }
  // The switch lock goes first, then the change and encoder locks, before the way out.
  change.reset();
  locks.release_all();
  // A failed operation leaves after the locks are released but before any follow-up, so it wakes
  // nobody and leaves the go-live plans as they were.
  if (!done) co_return done;

  // The Studio is asked for its settings again because the switch changed them. If that read
  // fails, or no Studio is attached, the plans stay as they are and the event task is still woken.
  if (switching && profiles) {
    if (host) {
      auto reading = host->settings();
      if (auto settings = co_await std::move(reading)) {
        auto following = after_profile_switch(*engine, *settings);
        co_await std::move(following);
      }
    }
    engine->obsws().wake();
  } else if (switching) {
    auto finishing = finish_library_change(engine, {.switched = true, .studio_present = host != nullptr});
    co_await std::move(finishing);
  } else {
    // obs-websocket clients hear of a renamed or removed entry at once.
    engine->obsws().wake();
  }
  co_return done;
}

// Owns its arguments, so it can outlast the call that started it. The send result is dropped
// because the receiver may already be gone.
async::Task<void> answer_mutation(EngineRef engine, std::string kind, ShelfOp request,
                                  async::OneShotSender<EngineResult<json::Value>> tx) {
  auto mutating = mutate_library(std::move(engine), std::move(kind), std::move(request));
  auto done = co_await std::move(mutating);
  (void)tx.send(std::move(done));
}

}  // namespace

EngineResult<void> validate_shelf_op(const ShelfOp& request, std::string_view kind) {
  if (kind != "collections" && kind != "profiles") {
    return std::unexpected(EngineError::invalid("kind: collections or profiles."));
  }
  // Rules are tested in a fixed order and the first broken one is returned: a rename with a bad id
  // and a bad name reports the id. The last branch takes the operations that carry just an id, so
  // a new operation without one won't compile until it gets a branch.
  return std::visit(
      [&](const auto& o) -> EngineResult<void> {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, op::List>) {
          return {};
        } else if constexpr (std::is_same_v<O, op::Create>) {
          return check_name(o.name);
        } else if constexpr (std::is_same_v<O, op::Rename>) {
          if (auto id = check_id(o.id); !id) return id;
          return check_name(o.name);
        } else if constexpr (std::is_same_v<O, op::Import>) {
          if (kind != "collections") {
            return std::unexpected(EngineError::invalid("Only scene collections can be imported."));
          }
          if (auto name = check_name(o.name); !name) return name;
          // The order matters: the key is looked up only in an object, and its value is read only
          // once the key is known to exist.
          if (!o.doc.is_object() || !o.doc.contains("sources") || !o.doc["sources"].is_array()) {
            return std::unexpected(EngineError::invalid("doc: a scene collection file (OBS's, with a sources list)."));
          }
          return {};
        } else {
          return check_id(o.id);
        }
      },
      request);
}

async::Task<EngineResult<json::Value>> studio_library_call(EngineRef engine, std::string kind, ShelfOp request) {
  if (auto valid = validate_shelf_op(request, kind); !valid) co_return std::unexpected(std::move(valid.error()));
  if (studio::shelf_op_reads_only(request)) {
    auto reading = run_shelf_op(*engine, std::move(kind), std::move(request), studio_host_if_present(*engine));
    co_return co_await std::move(reading);
  }
  auto [tx, rx] = async::oneshot<EngineResult<json::Value>>();
  // Copied out first because the engine pointer is moved into the task in the next statement,
  // where argument order isn't fixed.
  const auto executor = engine->executor();
  async::spawn(executor, "library change",
               answer_mutation(std::move(engine), std::move(kind), std::move(request), std::move(tx)));
  auto answer = co_await rx.recv();
  // Nothing arrives if the sender is destroyed without sending, which becomes an internal error
  // instead of an endless wait.
  if (!answer) {
    const std::string failure = "Shelf mutation failed: the change task ended without an answer";
    base::log_error(kLog, "internal error cause={}", failure);
    co_return std::unexpected(EngineError::internal(failure));
  }
  co_return std::move(*answer);
}

}  // namespace corvalith::engine
