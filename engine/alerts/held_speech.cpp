/*
 * Reads the speech items waiting for approval and sends them to the page as one list. Holding an
 * item first writes its row and then publishes, and publishing reads the table again, so the frame
 * carries what is stored at that moment rather than the single item just added. The store calls
 * run through run_blocking and are awaited before the next step starts.
 */
#include "engine/alerts/held_speech.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "base/try.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(PendingSpeechItem, "PendingSpeechItem", json::field("id", &PendingSpeechItem::id),
                           json::field("event_id", &PendingSpeechItem::event_id),
                           json::field("platform", &PendingSpeechItem::platform),
                           json::field("name", &PendingSpeechItem::name), json::field("text", &PendingSpeechItem::text),
                           json::field("amount", &PendingSpeechItem::amount),
                           json::field("received_at", &PendingSpeechItem::received_at));

async::Task<EngineResult<std::vector<PendingSpeechItem>>> list_tts_pending(Engine& engine) {
  auto reading = run_blocking(engine, [](store::Database& db) { return store::list_tts_pending(db); });
  CORVALITH_CO_TRY(auto rows, co_await std::move(reading));
  std::vector<PendingSpeechItem> items;
  // Nothing is sorted here: the order is the one the store returns, and with 620 rows the first
  // 500 are kept and the other 120 left out.
  items.reserve(std::min(rows.size(), kPendingSpeechListed));
  for (auto& row : rows) {
    if (items.size() == kPendingSpeechListed) break;
    items.push_back(PendingSpeechItem{.id = std::move(row.id),
                                      .event_id = std::move(row.event_id),
                                      .platform = row.platform.value_or("corvalith"),
                                      .name = row.name.value_or("Someone"),
                                      .text = std::move(row.text),
                                      .amount = std::move(row.amount),
                                      .received_at = row.created_at});
  }
  co_return items;
}

async::Task<void> publish_tts_pending(Engine& engine) {
  auto listing = list_tts_pending(engine);
  auto items = co_await std::move(listing);
  // This tests for a failed read, not for an empty list. An empty list is still published, which
  // is how the page learns that the last item has gone.
  if (!items) co_return;
  engine.bus().publish_live(build_event_frame(std::nullopt, "tts_pending", json::to_value(*items)));
}

async::Task<void> hold_speech_for_approval(EngineRef engine, store::PendingTts item) {
  auto storing = run_blocking(*engine, [item = std::move(item)](store::Database& db) {
    return store::upsert_tts_pending(db, item);
  });
  (void)co_await std::move(storing);
  // Must come after the store call has been awaited, or the list could be read before the new row
  // is in it.
  auto publishing = publish_tts_pending(*engine);
  co_await std::move(publishing);
}

}  // namespace corvalith::engine
