#include "server/routes/core/links_route.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "core/links/creator_links.hpp"
#include "core/links/link_fields.hpp"
#include "core/links/links_view.hpp"
#include "core/links/resolved_links.hpp"
#include "engine/bus/frames.hpp"
#include "engine/clock.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/schedule_read.hpp"
#include "engine/settings/settings_keys.hpp"
#include "engine/settings/state_lock.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/access/accounts.hpp"
#include "base/try.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith_server::links"};

enum class LinksRead : std::uint8_t { Damaged, Unreadable };

// None stored is the empty links.
async::Task<std::expected<core::CreatorLinks, LinksRead>> read_creator_links(const engine::Engine& engine,
                                                                            std::string& why) {
  auto read = engine::read_setting_json_job(engine, std::string(engine::settings_key::kCreatorLinks));
  auto value = co_await std::move(read);
  if (!value) {
    why = engine::to_text(value.error());
    const auto* s = std::get_if<engine::EngineError::Store>(&value.error().value);
    const bool not_json = s && std::holds_alternative<store::StoreError::Damaged>(s->error.value);
    co_return std::unexpected(not_json ? LinksRead::Damaged : LinksRead::Unreadable);
  }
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
async::Task<std::optional<std::int64_t>> next_stream_at(const engine::Engine& engine) {
  auto read = engine::read_schedule(engine);
  auto schedule = co_await std::move(read);
  if (!schedule) {
    base::log_warn(kLog, "couldn't read the stream schedule for the links error={}", engine::to_text(schedule.error()));
    co_return std::nullopt;
  }
  const std::int64_t now = engine.clock().now_unix_ms();
  for (const auto& stream : *schedule) {
    if (stream.start_ms > now) co_return stream.start_ms;
  }
  co_return std::nullopt;
}

// The links with "resolved" after every member of the stored form.
async::Task<engine::EngineResult<std::string>> links_answer(const engine::Engine& engine, core::CreatorLinks links) {
  auto read = engine::run_blocking(engine, [](store::Database& db) { return store::list_accounts(db); });
  CORVALITH_CO_TRY(auto accounts, co_await std::move(read));
  std::vector<core::LinkAccount> linked;
  for (const auto& a : accounts) linked.push_back({a.platform, a.display_name, a.login, a.user_id});
  auto next = next_stream_at(engine);
  const auto resolved = core::creator_links_from_accounts(links, linked, co_await std::move(next));
  co_return core::links_view_text(links, resolved);
}

void creator_links_event(engine::Engine& engine, const std::string& answer) {
  auto value = json::parse_value(answer);
  if (!value) return;
  json::Value state = json::Value::object();
  state["links"] = *value;
  const std::uint64_t seq = engine.bus().take_seq();
  engine.bus().send_overlay(engine::build_state_frame(engine::overlay_target::All{}, seq, state));
  engine.bus().publish_live(engine::build_event_frame(std::nullopt, "links", *value));
}

Response links_read_refusal(LinksRead read) {
  if (read == LinksRead::Damaged) {
    return api_error_response(api_error(
        500, "storage", "Saved \"My links\" data couldn't be read, so this change wasn't saved over it.",
        "Restore a backup in Settings or fix the stored links before saving partial updates."));
  }
  return api_error_response(api_error(500, "storage",
                                      "Corvalith couldn't read your saved \"My links\", so this change wasn't saved over them.",
                                      "Check there's free disk space and the database isn't busy, then try again."));
}

}  // namespace

async::Task<Response> read_links_route(ServerState state, Request&) {
  engine::Engine& engine = *state.engine;
  std::string why;
  auto read = read_creator_links(engine, why);
  auto stored = co_await std::move(read);
  // Links that can't be read are shown as none; only a change refuses them.
  if (!stored) base::log_warn(kLog, "couldn't read the stored creator_links; showing none error={}", why);
  auto build = links_answer(engine, stored ? std::move(*stored) : core::CreatorLinks{});
  auto answer = co_await std::move(build);
  if (!answer) co_return engine_error_reply(std::move(answer.error()));
  co_return json_reply(200, std::move(*answer));
}

async::Task<Response> patch_links_route(ServerState state, Request& request) {
  auto read_body = read_json_body<json::Value>(request);
  auto body = co_await std::move(read_body);
  if (!body) co_return api_error_response(std::move(body.error()));
  if (!body->is_object()) co_return invalid_reply("Links must be a JSON object.");
  engine::Engine& engine = *state.engine;

  auto locking = engine::lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  std::string why;
  auto read = read_creator_links(engine, why);
  auto stored = co_await std::move(read);
  if (!stored) {
    std::string members;
    for (auto it = body->begin(); it != body->end(); ++it) members += (members.empty() ? "" : ",") + it.key();
    base::log_warn(kLog, "couldn't read stored creator_links before applying patch; refusing to overwrite error={} members={}",
                   why, members);
    co_return links_read_refusal(stored.error());
  }
  auto patched = core::apply_links_patch(*stored, *body);
  if (!patched) co_return invalid_reply(core::to_text(patched.error()));
  auto save = engine::run_blocking(engine, [text = json::to_text(*patched)](store::Database& db) {
    return store::upsert_setting(db, engine::settings_key::kCreatorLinks, text);
  });
  auto saved = co_await std::move(save);
  if (!saved) co_return engine_error_reply(std::move(saved.error()));
  auto build = links_answer(engine, std::move(*patched));
  auto answer = co_await std::move(build);
  if (!answer) co_return engine_error_reply(std::move(answer.error()));
  creator_links_event(engine, *answer);
  co_return json_reply(200, std::move(*answer));
}

async::Task<void> push_creator_links(engine::Engine& engine) {
  std::string why;
  auto read = read_creator_links(engine, why);
  auto stored = co_await std::move(read);
  if (!stored) base::log_warn(kLog, "corrupt or unreadable creator_links setting; falling back to empty links error={}", why);
  auto build = links_answer(engine, stored ? std::move(*stored) : core::CreatorLinks{});
  auto answer = co_await std::move(build);
  if (!answer) {
    base::log_warn(kLog, "couldn't push updated overlay links error={}", engine::to_text(answer.error()));
    co_return;
  }
  creator_links_event(engine, *answer);
}

}  // namespace corvalith::server
