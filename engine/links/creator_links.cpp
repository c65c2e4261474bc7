/*
 * Reads, patches and announces the creator's saved links. A view and a patch both end in
 * links_answer, which joins the stored links with the linked accounts and the next stream's start;
 * its text is the caller's answer and also the content of the frames for overlays and live
 * listeners. A patch reads, merges and saves under the engine state lock and refuses when the
 * stored links can't be read. A view writes nothing, so it falls back to empty links instead.
 */
#include "engine/links/creator_links.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "core/links/creator_links.hpp"
#include "core/links/link_fields.hpp"
#include "core/links/links_view.hpp"
#include "core/links/resolved_links.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/schedule_read.hpp"
#include "engine/settings/settings_keys.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_server::links"};

// Damaged: something is stored, but it isn't JSON or doesn't fit the links' type. Unreadable: the
// read itself failed, so the stored links may be intact.
enum class LinksRead : std::uint8_t { Damaged, Unreadable };

// None stored is the empty links.
async::Task<std::expected<core::CreatorLinks, LinksRead>> read_creator_links(const Engine& engine, std::string& why) {
  auto read = read_setting_json_job(engine, std::string(settings_key::kCreatorLinks));
  auto value = co_await std::move(read);
  if (!value) {
    // Set only on failure, for the caller's log line. The string is the caller's and must live
    // until this task ends.
    why = to_text(value.error());
    const auto* s = std::get_if<EngineError::Store>(&value.error().value);
    const bool not_json = s && std::holds_alternative<store::StoreError::Damaged>(s->error.value);
    co_return std::unexpected(not_json ? LinksRead::Damaged : LinksRead::Unreadable);
  }
  // Nothing stored is no error, so a first patch starts from the empty links.
  if (!*value) co_return core::CreatorLinks{};
  auto links = json::from_value<core::CreatorLinks>(**value);
  if (!links) {
    why = json::to_text(links.error());
    co_return std::unexpected(LinksRead::Damaged);
  }
  co_return std::move(*links);
}

// The first stream that hasn't started yet; a schedule that doesn't read
// names none, as the links themselves are still worth answering.
async::Task<std::optional<std::int64_t>> next_stream_at(const Engine& engine) {
  auto read = read_schedule(engine);
  auto schedule = co_await std::move(read);
  if (!schedule) {
    base::log_warn(kLog, "couldn't read the stream schedule for the links error={}", to_text(schedule.error()));
    co_return std::nullopt;
  }
  const std::int64_t now = engine.clock().now_unix_ms();
  for (const auto& stream : *schedule) {
    // Takes the first match, so it relies on the schedule being in order of start. A stream that
    // starts exactly now no longer counts as next.
    if (stream.start_ms > now) co_return stream.start_ms;
  }
  co_return std::nullopt;
}

// The links with "resolved" after every member of the stored form.
async::Task<EngineResult<std::string>> links_answer(const Engine& engine, core::CreatorLinks links) {
  auto read = run_blocking(engine, [](store::Database& db) { return store::list_accounts(db); });
  // Without the accounts there is no answer at all, whereas an unreadable schedule only leaves out
  // the next stream.
  CORVALITH_CO_TRY(auto accounts, co_await std::move(read));
  std::vector<core::LinkAccount> linked;
  for (const auto& a : accounts) linked.push_back({a.platform, a.display_name, a.login, a.user_id});
  auto next = next_stream_at(engine);
  const auto resolved = core::creator_links_from_accounts(links, linked, co_await std::move(next));
  co_return core::links_view_text(links, resolved);
}

void creator_links_event(LiveBus& bus, const std::string& answer) {
  // The answer is text, while the frames are built from JSON values, so it is parsed back; if that
  // fails, nothing is sent.
  auto value = json::parse_value(answer);
  if (!value) return;
  json::Value state = json::Value::object();
  state["links"] = *value;
  const std::uint64_t seq = bus.take_seq();
  bus.send_overlay(build_state_frame(overlay_target::All{}, seq, state));
  bus.publish_live(build_event_frame(std::nullopt, "links", *value));
}

// The advice differs with the cause: damaged data needs a restore or a repair, while a failed read
// may work on another try.
EngineError links_read_refusal(LinksRead read) {
  if (read == LinksRead::Damaged) {
    return {EngineError::Record{ErrorRecord{
        ErrorKind::Internal, "storage", "Saved \"My links\" data couldn't be read, so this change wasn't saved over it.",
        "Restore a backup in Settings or fix the stored links before saving partial updates."}}};
  }
  return {EngineError::Record{ErrorRecord{
      ErrorKind::Internal, "storage", "Corvalith couldn't read your saved \"My links\", so this change wasn't saved over them.",
      "Check there's free disk space and the database isn't busy, then try again."}}};
}

}  // namespace

// `patch` is used after several awaits, so the caller must keep it alive until the task ends.
async::Task<EngineResult<std::string>> patch_creator_links(Engine& engine, const json::Value& patch) {
  if (!patch.is_object()) co_return std::unexpected(EngineError::invalid("Links must be a JSON object."));
  auto locking = lock_engine_state(engine);
  // Held to the end of the function. Without it, two patches could read the same links and the
  // second save would drop the first one's change; it also keeps the frames in the order of the
  // saves.
  auto guard = co_await std::move(locking);
  std::string why;
  auto read = read_creator_links(engine, why);
  auto stored = co_await std::move(read);
  if (!stored) {
    std::string members;
    // Only the members' names go to the log, not their values.
    for (auto it = patch.begin(); it != patch.end(); ++it) members += (members.empty() ? "" : ",") + it.key();
    base::log_warn(kLog, "couldn't read stored creator_links before applying patch; refusing to overwrite error={} members={}",
                   why, members);
    co_return std::unexpected(links_read_refusal(stored.error()));
  }
  auto patched = core::apply_links_patch(*stored, patch);
  // A patch that doesn't apply ends here, before anything is written.
  if (!patched) co_return std::unexpected(EngineError::invalid(core::to_text(patched.error())));
  // The text is made now and owned by the job, which therefore refers to nothing in this function.
  auto save = run_blocking(engine, [text = json::to_text(*patched)](store::Database& db) {
    return store::upsert_setting(db, settings_key::kCreatorLinks, text);
  });
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(save));
  // The patch is saved by this point: if the answer can't be built, the caller gets the error and
  // no frame goes out, but the new links stay stored.
  auto build = links_answer(engine, std::move(*patched));
  CORVALITH_CO_TRY(auto answer, co_await std::move(build));
  creator_links_event(engine.bus(), answer);
  co_return answer;
}

async::Task<EngineResult<std::string>> creator_links_view(const Engine& engine) {
  std::string why;
  auto read = read_creator_links(engine, why);
  auto stored = co_await std::move(read);
  if (!stored) base::log_warn(kLog, "corrupt or unreadable creator_links setting; falling back to empty links error={}", why);
  auto build = links_answer(engine, stored ? std::move(*stored) : core::CreatorLinks{});
  co_return co_await std::move(build);
}

async::Task<void> push_creator_links(Engine& engine) {
  auto build = creator_links_view(engine);
  auto answer = co_await std::move(build);
  // There is no result to hand back, so a failure is only logged and the overlays keep what they
  // were last sent.
  if (!answer) {
    base::log_warn(kLog, "couldn't push updated overlay links error={}", to_text(answer.error()));
    co_return;
  }
  creator_links_event(engine.bus(), *answer);
}

}  // namespace corvalith::engine
