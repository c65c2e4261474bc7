/*
 * Brings the Studio's vertical stream in line with the main output: started while that streams and
 * a vertical destination is enabled, otherwise stopped. The text returned is a note for the user
 * about a start that brought no vertical stream; none means there is nothing to tell.
 */
#include "engine/studio_host/outputs/studio_vertical_stream.hpp"

#include <utility>

#include "base/log.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio_host/outputs/main_output_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::studio_host"};

}  // namespace

async::Task<std::optional<std::string>> sync_vertical_stream(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::nullopt;
  auto asking = (*host)->group_status();
  const bool streaming = main_output_streams(co_await std::move(asking));

  // The stop is sent without asking whether a vertical stream runs, and its failure goes only to
  // the log.
  if (!streaming || !vertical_destination_enabled(engine.golive())) {
    auto stopping = (*host)->stop_vertical_stream();
    if (auto stopped = co_await std::move(stopping); !stopped) {
      base::log_warn(kLog, "the Studio's vertical stream didn't stop error={}", stopped.error());
    }
    co_return std::nullopt;
  }

  auto url = local_vertical_ingest_address(engine);
  // Holds the cause from either a missing ingest address or a refused start, so both share one
  // warning and one note.
  std::string error;
  if (url) {
    auto starting = (*host)->start_vertical_stream(url->address, url->key);
    auto started = co_await std::move(starting);
    // An answer of false is no error but means no vertical picture, so it must be caught before
    // the plain success below.
    if (started && started->is_boolean() && !started->get<bool>()) co_return std::string(kNoVerticalPicture);
    if (started) co_return std::nullopt;
    error = std::move(started.error());
  } else {
    error = to_text(url.error());
  }
  base::log_warn(kLog, "the Studio's vertical picture didn't start streaming error={}", error);
  co_return std::string(kVerticalDidntStart);
}

}  // namespace corvalith::engine
