/*
 * Stores generated speech and looks up media rows by running store calls as blocking jobs and
 * awaiting them. The two speech jobs differ by file name alone and share store_speech, which turns
 * any failure into none, while the thumbnail lookup passes its error on to the caller.
 */
#include "engine/jobs/speech_media_jobs.hpp"

#include <string_view>

#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

async::Task<std::optional<store::MediaItem>> store_speech(const Engine& engine, std::string_view name,
                                                          std::vector<std::uint8_t> audio) {
  // The job keeps a view of the name, not a copy, so the text must outlive it; both callers pass
  // string literals, which do.
  auto job = run_blocking(engine, [name, audio = std::move(audio)](store::Database& db) mutable {
    auto stored = store::store_media_file(db, name, audio, /*generated=*/true);
    audio = {};
    return stored ? std::optional<store::MediaItem>(std::move(*stored)) : std::nullopt;
  });
  auto stored = co_await std::move(job);
  // Two layers become one: a job that failed and a store call that refused the audio both come out
  // as none.
  co_return stored ? std::move(*stored) : std::nullopt;
}

}  // namespace

async::Task<std::optional<store::MediaItem>> store_ogg_speech_job(const Engine& engine,
                                                                  std::vector<std::uint8_t> audio) {
  return store_speech(engine, "speech.ogg", std::move(audio));
}

async::Task<std::optional<store::MediaItem>> store_wav_speech_job(const Engine& engine,
                                                                  std::vector<std::uint8_t> audio) {
  return store_speech(engine, "speech.wav", std::move(audio));
}

async::Task<EngineResult<std::optional<std::pair<store::MediaItem, std::filesystem::path>>>> thumbnail_media_job(
    const Engine& engine, std::string media_id) {
  auto job = run_blocking(engine, [id = std::move(media_id)](store::Database& db) { return store::get_media(db, id); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
