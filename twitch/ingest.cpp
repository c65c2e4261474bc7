/*
 * Gathers what is needed to go live: the user's stream key and an ingest address. The scope check
 * comes first and sends nothing, then the key is asked for, and only with a key in hand is the
 * address looked up. Key failures end the operation, while address failures fall back.
 */
#include "twitch/ingest.hpp"

#include <chrono>
#include <utility>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "twitch/answer_readers.hpp"
#include "twitch/helix_calls.hpp"

namespace corvalith::twitch {

namespace {

constexpr std::chrono::seconds kDirectoryLimit{5};

async::Task<std::string> resolve_ingest_address(const Helix& helix) {
  const auto cached = helix.ingest->get();
  const auto now = std::chrono::steady_clock::now();
  // Strictly less: a choice whose age has reached ingest_keep is looked up again.
  if (cached && now - helix.ingest_keep < cached->chosen_at) co_return cached->address;
  connector::http::Request request{.url = helix.auth->endpoints().ingest_base + "/ingests",
                                   .timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kDirectoryLimit)};
  auto answer = co_await helix.auth->http().send(std::move(request));
  if (answer && answer->status >= 200 && answer->status <= 299) {
    if (auto doc = json::parse_value(answer->body)) {
      if (auto base = pick_ingest_base(*doc)) {
        // Only a successful lookup is stored, so after a failure the next call asks the directory
        // again.
        helix.ingest->set(IngestChoice{*base, std::chrono::steady_clock::now()});
        co_return std::move(*base);
      }
    }
  }
  // An expired address is still preferred to the built-in one.
  co_return cached ? cached->address : std::string(kDefaultIngest);
}

}  // namespace

connector::Op<connector::IngestTarget> prepare_ingest(const Helix& helix, std::string user_id) {
  auto call_1 = require_scope(helix, "channel:read:stream_key");
  if (auto scope = co_await std::move(call_1); !scope) {
    co_return std::unexpected(std::move(scope.error()));
  }
  auto call_2 = send_helix_request(helix, "GET", "/streams/key", {{"broadcaster_id", std::move(user_id)}},
                                            std::nullopt);
  auto answer = co_await std::move(call_2);
  if (!answer) co_return std::unexpected(connector_error_from_twitch(std::move(answer.error())));
  const auto key = connector::text_at(*answer, "/data/0/stream_key");
  // A view into `key`, which therefore has to stay alive until the text is copied into the target
  // below. A missing key and a blank one end in the same refusal.
  const std::string_view trimmed = key ? base::trim(*key) : std::string_view();
  if (trimmed.empty()) {
    co_return std::unexpected(core::ConnectorError::Refused{core::Platform::Twitch, "Twitch didn't give out the stream key"});
  }
  std::string address = co_await resolve_ingest_address(helix);
  co_return connector::IngestTarget{std::move(address), std::string(trimmed), std::nullopt, std::nullopt};
}

}  // namespace corvalith::twitch
