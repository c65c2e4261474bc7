/*
 * Turns the stream label state into the texts that overlay label widgets show, and sends them out
 * as "state" frames. A publication lists the overlays that hold a label, and for each one checks
 * the widgets' settings, loads the months they need, then renders all texts in one hold of the
 * label lock. The listing of every source at once takes the same path without widgets: fill the
 * state if needed, load one month, render. Nothing is awaited inside that lock, so loading has to
 * come first.
 */
#include "engine/labels/overlay_labels.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/json/codec.hpp"
#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "core/labels/combo_train.hpp"
#include "core/labels/label_config_check.hpp"
#include "core/labels/label_values.hpp"
#include "core/text/template.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/events/session_labels.hpp"
#include "engine/jobs/audience/stream_label_jobs.hpp"
#include "engine/labels/stream_labels.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/studio/studio_tools.hpp"
#include "store/db/database.hpp"

namespace corvalith::engine {
namespace {

constexpr std::string_view kHypeTrainTemplate = "Lv.{level} \u00b7 {events} events \u00b7 {timer}";
// In minutes, so -12 to +14 hours.
constexpr std::int32_t kLeastOffset = -720;
constexpr std::int32_t kMostOffset = 840;

bool is_label(const core::Widget& w) { return w.kind == core::WidgetKind::Label; }

bool holds_label(const core::Overlay& o) { return std::ranges::any_of(o.widgets, is_label); }

// Called on settings that have failed their check, so it takes nothing for granted: a config that
// isn't an object, a missing key and a value of another type all give none, and the caller keeps
// its default.
std::optional<std::string> text_member(const json::Value& config, const char* key) {
  if (!config.is_object()) return std::nullopt;
  const auto it = config.find(key);
  if (it == config.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Each counter as "count:" and its name, as every other template of the program reads it.
core::TemplateValues counter_variables(const Engine& engine) {
  core::TemplateValues out;
  // A counter "deaths" at 3 becomes "count:deaths" with "3", which a template reads as
  // {count:deaths}.
  for (const auto& [name, value] : engine.studio().counter_values()) out.emplace("count:" + name, std::to_string(value));
  return out;
}

// A blank value leaves the label empty, whatever fixed words its template holds.
std::string render_value(const core::TemplateValues& base, const std::string& value, std::string_view template_text) {
  if (base::trim(value).empty()) return {};
  const auto parts = core::parse_template(template_text);
  if (!parts) return {};
  // A copy, because `base` serves every widget of the overlay while "value" and "name" differ for
  // each. Both placeholders give the same text.
  core::TemplateValues vars = base;
  vars.insert_or_assign("value", value);
  vars.insert_or_assign("name", value);
  return core::render_template(*parts, vars);
}

// The overlays with a label widget: the copy kept since the store's last
// overlay write, else read again (and kept). None when the read fails.
async::Task<std::optional<std::vector<core::Overlay>>> label_overlays(Engine& engine) {
  StreamLabels& labels = engine.labels();
  // Taken before the read: a write during it makes the copy stale at once.
  const std::uint64_t generation = engine.store().overlays_generation();
  // The list is copied out under the lock, so the caller can go through it across its awaits.
  auto kept = labels.overlays.read([&](const std::optional<LabelOverlays>& c) -> std::optional<std::vector<core::Overlay>> {
    if (c && c->generation == generation) return c->overlays;
    return std::nullopt;
  });
  if (kept) co_return kept;
  auto listing = label_overlays_job(engine);
  auto listed = co_await std::move(listing);
  if (!listed) co_return std::nullopt;
  std::vector<core::Overlay> holding;
  for (auto& o : *listed) {
    if (holds_label(o)) holding.push_back(std::move(o));
  }
  // An empty list is kept too, so a store without labels isn't listed again for each event. If two
  // reads overlap and the older one is kept last, its generation no longer matches and the next
  // call reads again.
  labels.overlays.update([&](std::optional<LabelOverlays>& c) { c = LabelOverlays{generation, holding}; });
  co_return holding;
}

}  // namespace

// `overlay` is held by reference across awaits, so the caller must keep it alive until the task
// ends.
async::Task<OverlayLabels> build_overlay_labels(Engine& engine, const core::Overlay& overlay) {
  const std::int64_t now = engine.clock().now_unix_ms();
  StreamLabels& labels = engine.labels();
  // A failed fill doesn't stop the build: the texts then come from whatever the state holds.
  if (!labels.guarded.read([](const LabelState& s) { return s.hydrated; })) {
    auto hydrating = hydrate_stream_labels(engine);
    co_await std::move(hydrating);
  }

  // What one label needs, settled before the lock is taken: its checked options, or without them
  // the fallback value and template.
  struct Widget {
    std::string id;
    std::optional<core::LabelOptions> options;
    // Settings that don't pass their check: the session's value of the named
    // source, through the label's own template.
    std::string fallback_value;
    std::string fallback_template = "{value}";
  };
  std::vector<Widget> widgets;
  std::vector<core::ZoneKey> zones;
  std::vector<core::TrainConfig> trains;
  for (const auto& w : overlay.widgets) {
    if (!is_label(w)) continue;
    auto checked = core::validate_label_config(w.config);
    Widget item{w.id, std::nullopt};
    if (checked) {
      if (core::is_month_source(checked->source)) {
        // Two monthly labels with the same zone need one load.
        auto zone = core::label_zone(*checked);
        if (std::ranges::find(zones, zone) == zones.end()) zones.push_back(std::move(zone));
      } else if (checked->source == core::LabelSource::ComboTrain) {
        trains.push_back(core::label_train_config(*checked));
      }
      item.options = std::move(*checked);
    } else {
      if (auto source = text_member(w.config, "source")) {
        // Read here so that this read isn't nested in the label lock taken below.
        item.fallback_value = engine.settings().read(
            [&](const SettingsState& state) { return session_label_value(state.stream, *source); });
      }
      if (auto given = text_member(w.config, "template")) item.fallback_template = std::move(*given);
    }
    widgets.push_back(std::move(item));
  }
  for (const auto& zone : zones) {
    auto loading = ensure_month_stats(engine, zone, now);
    co_await std::move(loading);
  }

  const core::TemplateValues counters = counter_variables(engine);
  OverlayLabels out;
  // One hold for all widgets, so an event that arrives meanwhile shows in all of the overlay's
  // texts or in none.
  labels.guarded.update([&](LabelState& s) {
    // Called for its effect on the state, ahead of the find_train lookups below; the result itself
    // isn't needed.
    for (const auto& config : trains) (void)core::train_for_config(s.state, config, now);
    for (const auto& w : widgets) {
      std::string text;
      // Stays null for other sources and for a train that isn't active, so each label widget still
      // gets a member in "label_trains".
      json::Value view = nullptr;
      if (!w.options) {
        text = render_value(counters, w.fallback_value, w.fallback_template);
      } else if (w.options->source == core::LabelSource::ComboTrain) {
        if (const auto* train = core::find_train(s.state, core::label_train_config(*w.options))) {
          text = core::render_label(*train, w.options->template_text, now);
          const auto values = core::label_values_at(*train, now);
          if (values.active) view = json::to_value(values);
        }
      } else {
        text = render_value(counters, core::label_values(*w.options, s.state, now), w.options->template_text);
      }
      out.labels[w.id] = std::move(text);
      out.label_trains[w.id] = std::move(view);
    }
  });
  co_return out;
}

async::Task<void> publish_overlay_labels(Engine& engine) {
  StreamLabels& labels = engine.labels();
  // The caller's change must be in the state before this count. Say calls 1, 2 and 3 come while 1
  // publishes: 2 goes next, reads 3 as requested and stores 3 as covered, and 3 then finds 3 >= 3
  // and returns without sending.
  const std::uint64_t request = labels.publish_requested.fetch_add(1) + 1;
  auto acquiring = labels.publishing.acquire();
  const async::SemaphorePermit permit = co_await std::move(acquiring);
  // A publication that began after this request has sent its change already.
  if (labels.publish_covered.load() >= request) co_return;
  // Read before the listing and the texts. Read afterwards, it could count a request whose change
  // came too late for a text already built, and that change would not be sent.
  const std::uint64_t covers = labels.publish_requested.load();

  auto listing = label_overlays(engine);
  auto overlays = co_await std::move(listing);
  // Leaves `publish_covered` as it was, so a waiting call isn't taken as answered and tries the
  // listing itself.
  if (!overlays) co_return;
  for (const auto& overlay : *overlays) {
    auto building = build_overlay_labels(engine, overlay);
    OverlayLabels built = co_await std::move(building);
    json::Value data = json::Value::object();
    data["labels"] = std::move(built.labels);
    data["label_trains"] = std::move(built.label_trains);
    const std::uint64_t seq = engine.bus().take_seq();
    engine.bus().send_overlay(build_state_frame(overlay_target::Overlay{overlay.id}, seq, data));
  }
  labels.publish_covered.store(covers);
}

async::Task<std::map<std::string, std::string>> current_label_texts(Engine& engine, std::int32_t tz_offset_min) {
  const std::int32_t offset = std::clamp(tz_offset_min, kLeastOffset, kMostOffset);
  const std::int64_t now = engine.clock().now_unix_ms();
  StreamLabels& labels = engine.labels();
  if (!labels.guarded.read([](const LabelState& s) { return s.hydrated; })) {
    auto hydrating = hydrate_stream_labels(engine);
    co_await std::move(hydrating);
  }
  auto loading = ensure_month_stats(engine, core::ZoneKey{offset}, now);
  co_await std::move(loading);

  std::map<std::string, std::string> out;
  bool shows_something = false;
  labels.guarded.update([&](LabelState& s) {
    const auto add = [&](std::string_view key, std::string text) {
      // A source without a text is left out; a "0" is listed but doesn't count as something to
      // show.
      if (text.empty()) return;
      if (text != "0") shows_something = true;
      out.emplace(std::string(key), std::move(text));
    };
    // Relies on the sources being numbered from 0 with ComboTrain after all the plain ones: a
    // source placed behind it would not be listed.
    for (int k = 0; k < static_cast<int>(core::LabelSource::ComboTrain); ++k) {
      core::LabelOptions options;
      options.source = static_cast<core::LabelSource>(k);
      options.timezone_offset_min = offset;
      add(json::enum_name(options.source), core::label_values(options, s.state, now));
    }
    // The first active train in the map's order is the one shown; the others are passed over.
    for (const auto& [config, train] : s.state.trains) {
      if (!core::label_values_at(train, now).active) continue;
      add("hype_train", core::render_label(train, kHypeTrainTemplate, now));
      break;
    }
  });
  if (!shows_something) out.clear();
  co_return out;
}

}  // namespace corvalith::engine
