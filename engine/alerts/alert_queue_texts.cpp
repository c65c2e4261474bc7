/*
 * Keeps the written texts of the queue's alerts from one change to the next and joins them into
 * whole documents and frames. refresh compares the queue with the texts held, writes the alerts
 * that differ and reports whether anything moved. snapshot and queue_frame then read the alerts
 * from the held texts but the flags from the queue passed in, so both need a refresh with that
 * same queue first.
 */
#include "engine/alerts/alert_queue_texts.hpp"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"

namespace corvalith::engine {

namespace {

std::shared_ptr<const WaitingAlertText> write_waiting(const core::Waiting& w) {
  return std::make_shared<const WaitingAlertText>(
      WaitingAlertText{w, json::to_text(w), json::value_to_text(json::to_value(w))});
}

std::shared_ptr<const PlayingAlertText> write_playing(const core::Playing& p) {
  const core::PlayingView view{p.alert, p.started_at};
  return std::make_shared<const PlayingAlertText>(
      PlayingAlertText{p, json::to_text(p), json::value_to_text(json::to_value(view))});
}

void append_bool(std::string& out, bool b) { out += b ? "true" : "false"; }

}  // namespace

// Clearing ready_ as well makes the next refresh answer true even for an empty queue, where
// comparing the texts alone would find no difference.
void AlertQueueTexts::forget() {
  waiting_.clear();
  playing_.reset();
  ready_ = false;
}

bool AlertQueueTexts::refresh(const core::AlertQueue& q) {
  bool changed = !ready_;
  ready_ = true;

  if (q.playing) {
    if (!playing_ || playing_->playing != *q.playing) {
      playing_ = write_playing(*q.playing);
      changed = true;
    }
  } else if (playing_) {
    playing_.reset();
    changed = true;
  }

  // The texts written before, found where the alert stood or one further on
  // (an alert queued at the end, the first one taken off), else by alert id.
  // Which text is found only saves writing: each is checked against its alert.
  std::unordered_map<std::string_view, const std::shared_ptr<const WaitingAlertText>*> known;
  bool indexed = false;
  std::size_t at = 0;
  std::vector<std::shared_ptr<const WaitingAlertText>> next;
  next.reserve(q.waiting.size());
  for (const core::Waiting& w : q.waiting) {
    const std::string& id = w.alert.alert_id;
    const std::shared_ptr<const WaitingAlertText>* found = nullptr;
    // With a, b, c held and b, c, d in the queue, b is found one further on (at becomes 2), c
    // where it is expected (at becomes 3), and d is past the end, so it is written without a
    // lookup.
    if (at < waiting_.size() && waiting_[at]->entry.alert.alert_id == id) {
      found = &waiting_[at++];
    } else if (at + 1 < waiting_.size() && waiting_[at + 1]->entry.alert.alert_id == id) {
      at += 1;
      found = &waiting_[at++];
    } else if (at < waiting_.size()) {
      // Built at most once per refresh, at the first alert that neither guess finds. The keys are
      // views into the held entries and the values point into waiting_, so waiting_ must stay
      // untouched until the loop is done. For a repeated id, emplace keeps the first.
      if (!indexed) {
        known.reserve(waiting_.size());
        for (const auto& text : waiting_) known.emplace(text->entry.alert.alert_id, &text);
        indexed = true;
      }
      if (const auto it = known.find(id); it != known.end()) {
        found = it->second;
        // The pointer's distance from the start of the vector is the text's index, so the next
        // guess begins right behind it: a text found at index 2 sets at to 3.
        at = static_cast<std::size_t>(found - waiting_.data()) + 1;
      }
    }
    std::shared_ptr<const WaitingAlertText> text = found == nullptr ? nullptr : *found;
    // An alert changed in place (its speech attached or taken off) is written again.
    if (!text || text->entry != w) text = write_waiting(w);
    next.push_back(std::move(text));
  }
  // This compares handles, not texts. It works because an unchanged alert keeps its old handle,
  // while a rewritten, added, removed or moved one makes the lists differ.
  if (next != waiting_) changed = true;
  waiting_ = std::move(next);
  return changed;
}

AlertQueueSnapshot AlertQueueTexts::snapshot(const core::AlertQueue& q) const {
  // The texts are const and refresh replaces handles instead of editing what they point to, so a
  // snapshot taken earlier still gives the queue as it was then.
  return AlertQueueSnapshot{waiting_, playing_, q.tuning, q.paused, q.muted, q.next_at};
}

std::string AlertQueueSnapshot::document() const {
  // Only a reservation, with one byte more per alert for its comma; a longer document still comes
  // out whole, at the cost of another allocation.
  std::size_t size = 160;
  for (const auto& w : waiting) size += w->saved.size() + 1;
  if (playing) size += playing->saved.size();
  std::string out;
  out.reserve(size);
  // The members in the saved record's declaration order.
  out += "{\"tuning\":";
  out += json::to_text(tuning);
  out += ",\"waiting\":[";
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (i != 0) out += ',';
    out += waiting[i]->saved;
  }
  out += "],\"playing\":";
  out += playing ? std::string_view(playing->saved) : std::string_view("null");
  out += ",\"paused\":";
  append_bool(out, paused);
  out += ",\"muted\":";
  append_bool(out, muted);
  out += ",\"next_at\":";
  out += std::to_string(next_at);
  out += '}';
  return out;
}

FrameText AlertQueueTexts::queue_frame(const core::AlertQueue& q) const {
  std::size_t size = 96;
  for (const auto& w : waiting_) size += w->shown.size() + 1;
  if (playing_) size += playing_->shown.size();
  std::string out;
  out.reserve(size);
  open_frame(out);
  // The members are put in by hand in key order, to match the sorted members of the shown texts.
  out += "{\"muted\":";
  append_bool(out, q.muted);
  out += ",\"paused\":";
  append_bool(out, q.paused);
  out += ",\"playing\":";
  out += playing_ ? std::string_view(playing_->shown) : std::string_view("null");
  out += ",\"waiting\":[";
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    if (i != 0) out += ',';
    out += waiting_[i]->shown;
  }
  out += "]}";
  close_frame(out, std::nullopt, "queue");
  return std::make_shared<const std::string>(std::move(out));
}

}  // namespace corvalith::engine
