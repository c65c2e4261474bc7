/*
 * Sends one stream info to several platforms and records the outcome. `apply_stream_info_all`
 * validates the info, picks the targets, loads YouTube's picture and joins one
 * `apply_stream_info_platform` task per target; each of these drops what its platform can't take,
 * looks up a category id and turns failures into a result. Only after the join does it take the
 * engine state lock, to add the history entry and to set or clear the info that waits for YouTube.
 * The code `no_broadcast`, read from a refusal's wording, is what links a YouTube result to that
 * waiting info.
 */
#include "engine/streaminfo/stream_info_apply.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/join_all.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "base/whole_file.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "engine/streaminfo/stream_info_status.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::stream_info"};
// Covers each wait by itself: a category search and the change after it can take 15 s each, 30 s
// together.
constexpr std::chrono::seconds kPlatformLimit{15};
using CE = core::ConnectorError;

core::PlatformResult failed(core::Platform p, std::string code, std::string message, std::optional<std::string> hint,
                            std::vector<std::string> skipped) {
  core::PlatformResult r;
  r.platform = p;
  r.ok = false;
  r.skipped = std::move(skipped);
  r.error = core::PlatformError{std::move(code), std::move(message), std::move(hint)};
  return r;
}

constexpr const char* kConnectHint = "Connect it in Settings, Accounts.";
constexpr const char* kReconnectHint = "Reconnect it in Settings, Accounts, then try again.";
constexpr const char* kConnectionHint = "Check your connection and try again.";

// Maps a connector error to a code, a text and a hint. The codes matter beyond display:
// `apply_stream_info_all` looks for `no_broadcast` to let YouTube wait.
core::PlatformResult from_connector_error(core::Platform p, const CE& e, std::vector<std::string> skipped) {
  const std::string label(core::platform_label(p));
  const std::string sentence = as_sentence(core::connector_error_text(e));
  if (std::holds_alternative<CE::NotConnected>(e)) return failed(p, "not_connected", sentence, kConnectHint, std::move(skipped));
  if (std::holds_alternative<CE::NotSupported>(e)) {
    return failed(p, "not_supported", sentence, "Change it on the platform's own site.", std::move(skipped));
  }
  if (std::holds_alternative<CE::RateLimited>(e)) {
    return failed(p, "rate_limited", sentence, "Wait a minute, then try again.", std::move(skipped));
  }
  if (std::holds_alternative<CE::SignInNeeded>(e)) return failed(p, "reconnect_needed", sentence, kReconnectHint, std::move(skipped));
  if (const auto* m = std::get_if<CE::MissingPermission>(&e)) {
    return failed(p, "reconnect_needed",
                  label + " needs more permission (\"" + m->scope + "\"): reconnect it in Settings, Accounts.", kReconnectHint,
                  std::move(skipped));
  }
  // The message text picks the code here: "you need a live or scheduled broadcast first" contains
  // "live or scheduled" and gives `no_broadcast`. If a connector's wording changes, its refusal
  // falls through to the plain `refused`.
  if (const auto* r = std::get_if<CE::Refused>(&e)) {
    if (r->message.find("no category called") != std::string::npos) {
      return failed(p, "unknown_category", sentence, "Pick the category from the search list.", std::move(skipped));
    }
    if (r->message.find("live or scheduled") != std::string::npos) {
      return failed(p, "no_broadcast", sentence, "Corvalith puts it on YouTube as soon as you go live.", std::move(skipped));
    }
    return failed(p, "refused", sentence, "Check the text, then try again.", std::move(skipped));
  }
  return failed(p, "unreachable", sentence, kConnectionHint, std::move(skipped));
}

// Leaves the thumbnail out, since that has a call of its own; an info with only a picture makes no
// `set_stream_info` call.
bool has_platform_fields(const core::StreamInfo& i) {
  return i.title || i.category || i.tags || i.language || i.description;
}

}  // namespace

std::chrono::seconds thumbnail_time_limit(std::size_t bytes) {
  // A picture of 1,000,000 bytes holds 3 whole steps and gets 30 + 6 = 36 s; from 285 steps
  // (74,711,040 bytes) on it stays at 30 + 570 = 600 s. The cap is applied before the
  // multiplication, so a huge size can't overflow.
  return std::chrono::seconds(30 + 2 * std::min<std::size_t>(bytes / 262'144, 285));
}

std::vector<std::string> stream_info_field_names(const core::StreamInfo& i) {
  std::vector<std::string> out;
  if (i.title) out.emplace_back("title");
  if (i.category) out.emplace_back("category");
  if (i.tags) out.emplace_back("tags");
  if (i.language) out.emplace_back("language");
  if (i.description) out.emplace_back("description");
  if (i.thumbnail) out.emplace_back("thumbnail");
  return out;
}

async::Task<std::expected<StreamThumbnail, std::string>> load_stream_thumbnail(const Engine& engine, std::string media_id) {
  auto lookup = run_blocking(engine, [id = std::move(media_id)](store::Database& db) { return store::get_media(db, id); });
  auto found = co_await std::move(lookup);
  if (!found) co_return std::unexpected(to_text(found.error()));
  // The check above was for a failed database job; an empty value inside means the lookup worked
  // but found no item.
  if (!*found) co_return std::unexpected(std::string("that picture isn't in your media library any more"));
  auto [item, path] = std::move(**found);
  if (item.mime != "image/png" && item.mime != "image/jpeg") {
    co_return std::unexpected(std::string("thumbnails must be a JPEG or PNG picture"));
  }
  auto reading = run_blocking([path] { return base::read_whole_file(path); });
  auto bytes = co_await std::move(reading);
  if (!bytes || !*bytes) co_return std::unexpected(std::string("the picture's file couldn't be read"));
  co_return StreamThumbnail{std::move(**bytes), std::move(item.mime)};
}

async::Task<core::PlatformResult> apply_stream_info_platform(core::StreamInfo info, ThumbnailInput thumbnail,
                                                             connector::ConnectorHandle connector, core::Platform platform) {
  const std::string label(core::platform_label(platform));
  std::vector<std::string> skipped;
  core::StreamInfo send = info;
  send.per = {};
  const bool kick = platform == core::Platform::Kick;
  const bool youtube = platform == core::Platform::Youtube;
  if (kick && send.language) {
    send.language.reset();
    skipped.push_back("language: " + label + " has no stream language setting");
  }
  if (!youtube && send.description) {
    send.description.reset();
    skipped.push_back("description: " + label + " has no stream description");
  }
  if (!youtube && send.thumbnail) {
    skipped.push_back("thumbnail: " + label + " makes its own from your stream");
    thumbnail = std::monostate{};
  }
  // The picture goes separately through `set_thumbnail`, so the info handed to the connector
  // carries no media id.
  send.thumbnail.reset();
  if (youtube && send.category) skipped.emplace_back("category: YouTube only takes a video category (a game becomes Gaming)");
  if (!connector) co_return failed(platform, "not_connected", label + " isn't connected.", kConnectHint, std::move(skipped));
  auto held = std::move(connector);

  std::optional<std::string> category_name;
  if (send.category) {
    if (youtube) {
      category_name = "Gaming";
    } else {
      auto& ids = send.category->ids;
      // A known id saves the search, and the asked name is then reported back as it stands.
      const bool known = platform == core::Platform::Twitch ? ids.twitch.has_value() : ids.kick.has_value();
      if (known) {
        category_name = send.category->name;
      } else {
        auto search = async::with_timeout(held->search_categories(send.category->name), kPlatformLimit);
        auto hits = co_await std::move(search);
        // A timeout, a search error or no match isn't a failure yet: the info is still sent,
        // without an id, and the answer to `set_stream_info` decides the result.
        if (hits && *hits) {
          if (auto match = match_category(send.category->name, **hits)) {
            core::set_category_id(ids, platform, match->id);
            category_name = match->name;
          }
        }
      }
    }
  }

  core::PlatformResult result;
  result.platform = platform;
  // Nothing may be left after the drops above. Kick asked only for a language makes no call and
  // ends ok, with nothing applied and one skipped entry.
  if (has_platform_fields(send)) {
    auto setting = async::with_timeout(held->set_stream_info(send), kPlatformLimit);
    auto set = co_await std::move(setting);
    // An empty `set` is the timeout; the connector's error is one layer in. Both returns come
    // before the upload, so when YouTube refuses the text no picture is sent.
    if (!set) {
      co_return failed(platform, "unreachable", label + " took too long to answer.", kConnectionHint, std::move(skipped));
    }
    if (!*set) co_return from_connector_error(platform, set->error(), std::move(skipped));
    result.applied = std::move(**set);
  }
  if (youtube && !std::holds_alternative<std::monostate>(thumbnail)) {
    std::optional<std::string> failure;
    if (auto* picture = std::get_if<StreamThumbnail>(&thumbnail)) {
      const auto limit = thumbnail_time_limit(picture->bytes.size());
      auto uploading = async::with_timeout(held->set_thumbnail(picture->bytes, picture->mime), limit);
      auto uploaded = co_await std::move(uploading);
      if (!uploaded) {
        failure = label + " took too long to take the picture";
      } else if (!*uploaded) {
        const CE& e = uploaded->error();
        // A refusal gives its bare message, because the text gets its own "thumbnail: " prefix
        // below and needs no platform wording in front as well.
        failure = std::holds_alternative<CE::Refused>(e) ? std::get<CE::Refused>(e).message : core::connector_error_text(e);
      } else {
        result.applied.emplace_back("thumbnail");
      }
    } else {
      failure = std::get<std::string>(thumbnail);
    }
    if (failure) {
      // With other fields already applied, a failed picture is only a skipped note and the result
      // stays ok. When nothing was applied, it is the whole platform's failure.
      if (!result.applied.empty()) {
        skipped.push_back("thumbnail: " + *failure);
      } else {
        co_return failed(platform, "refused", as_sentence("Thumbnail: " + *failure),
                         "Pick a JPEG or PNG of up to 50 MB, then try again.", std::move(skipped));
      }
    }
  }
  result.ok = true;
  result.skipped = std::move(skipped);
  result.category = std::move(category_name);
  co_return result;
}

async::Task<EngineResult<StreamInfoOutcome>> apply_stream_info_all(EngineRef engine, core::StreamInfo info,
                                                                   std::optional<std::vector<core::Platform>> platforms,
                                                                   std::optional<std::string> by) {
  auto checked = core::validate_stream_info(std::move(info));
  if (!checked) co_return std::unexpected(EngineError::invalid(core::to_text(checked.error())));
  info = std::move(*checked);
  std::vector<core::Platform> targets;
  // Named targets stay in the list even when not connected and then get a `not_connected` result;
  // without a list, or with an empty one, only connected platforms are taken. Repeats are dropped
  // at their second mention: Kick, Twitch, Kick becomes Kick, Twitch.
  if (platforms && !platforms->empty()) {
    for (const core::Platform p : *platforms) {
      if (p != core::Platform::Twitch && p != core::Platform::Youtube && p != core::Platform::Kick) {
        co_return std::unexpected(
            EngineError::invalid("platforms: " + std::string(core::platform_label(p)) + " has no stream info."));
      }
      if (std::find(targets.begin(), targets.end(), p) == targets.end()) targets.push_back(p);
    }
  } else {
    for (const core::Platform p : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick}) {
      if (engine->connectors().connector_for(p)) targets.push_back(p);
    }
  }
  if (targets.empty()) {
    co_return std::unexpected(EngineError{EngineError::Record{ErrorRecord{
        ErrorKind::Unavailable, "no_platforms", "No platform is connected, so there's nowhere to send this.",
        "Connect Twitch, YouTube or Kick in Settings, Accounts."}}});
  }
  std::vector<async::Task<core::PlatformResult>> applies;
  std::optional<core::StreamInfo> youtube_info;
  for (const core::Platform p : targets) {
    core::StreamInfo own = core::stream_info_for_platform(info, p);
    ThumbnailInput thumbnail;
    if (p == core::Platform::Youtube) {
      // Copied before `own` is moved into the task, because the waiting info is built from it
      // after the join. It is set whenever YouTube is a target.
      youtube_info = own;
      if (own.thumbnail) {
        auto loading = load_stream_thumbnail(*engine, *own.thumbnail);
        auto loaded = co_await std::move(loading);
        if (loaded) {
          thumbnail = std::move(*loaded);
        } else {
          // A picture that can't be loaded doesn't stop the apply: the reason travels in its
          // place, and the platform step reports it like a failed upload.
          thumbnail = std::move(loaded.error());
        }
      }
    }
    applies.push_back(apply_stream_info_platform(std::move(own), std::move(thumbnail),
                                                 engine->connectors().connector_for(p), p));
  }
  // Side by side in this task: one slow platform delays only its own result.
  auto joining = async::join_all(std::move(applies));
  std::vector<core::PlatformResult> results = co_await std::move(joining);
  enum class Pending { Keep, Set, Clear } pending = Pending::Keep;
  for (auto& r : results) {
    if (r.platform != core::Platform::Youtube) continue;
    // Having no broadcast counts as success that waits. `applied` then names every field the info
    // sets, the thumbnail included, although nothing has reached YouTube yet, and the info is
    // stored below.
    if (r.error && r.error->code == "no_broadcast") {
      r.ok = true;
      r.waiting = true;
      r.error.reset();
      r.applied = stream_info_field_names(*youtube_info);
      pending = Pending::Set;
    } else if (r.ok) {
      // YouTube took the info directly, so an older waiting one is dropped. Another kind of
      // failure, or no YouTube among the targets, keeps what waits.
      pending = Pending::Clear;
    }
  }
  StreamInfoOutcome outcome;
  // Copied, and counted right after, because `results` is moved into the history entry. The counts
  // must also follow the loop above, so that a waiting YouTube is among the ok ones.
  outcome.results = results;
  outcome.ok = static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [](const auto& r) { return r.ok; }));
  outcome.failed = results.size() - outcome.ok;
  core::HistoryEntry entry{info, base::now_unix_ms(), std::move(results)};
  {
    // Taken only now, so slow platforms don't keep other writers out. The document is loaded
    // afresh under the lock and saved before the guard goes, otherwise a change saved in between
    // would be overwritten. An error from here on concerns the document; the platforms keep what
    // they took.
    auto locking = lock_engine_state(*engine);
    auto guard = co_await std::move(locking);
    auto loading = load_stream_info(*engine);
    auto doc = co_await std::move(loading);
    if (!doc) co_return std::unexpected(std::move(doc.error()));
    core::push_stream_info_history(doc->history, std::move(entry));
    if (pending == Pending::Set) doc->youtube_pending = youtube_info;
    if (pending == Pending::Clear) doc->youtube_pending.reset();
    auto saving = save_stream_info(*engine, std::move(*doc));
    if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  }
  if (by) base::log_info(kLog, "stream info changed from chat by={} ok={} failed={}", *by, outcome.ok, outcome.failed);
  co_return outcome;
}

}  // namespace corvalith::engine
