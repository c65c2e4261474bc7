// The audio thread's side of the link to the background effects worker: hand-over
// without waiting, a backlog while the worker lags, and the per-pass requests.
#include <algorithm>

#include "ziroraraz/audio/mixer/render_state.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kMostRateRequests = 8;

}  // namespace

// The numbers are positions in the WorkerMessage variant: 0 BuildEffects, 7 BuildResampler, 8
// BuildSpareStates, 13 ReleaseMonitorFeed. Reordering or inserting alternatives there changes
// which kinds are kept without a compile error.
bool is_kept_kind(const WorkerMessage& m) {
  const std::size_t i = m.index();
  return i == 0 || i == 7 || i == 8 || i == 13;
}

void keep_in_backlog(AudioRenderState& st, WorkerMessage message) {
  if (st.backlog.size() < kWorkerBacklogRoom) {
    st.backlog.push_back(std::move(message));
    return;
  }
  if (!is_kept_kind(message)) return;  // dropped on the audio thread
  // A full backlog gives up its oldest plain release for a kept message. When it holds only kept
  // kinds, nothing is erased and it grows past kWorkerBacklogRoom.
  const auto plain = std::find_if(st.backlog.begin(), st.backlog.end(),
                                  [](const WorkerMessage& m) { return !is_kept_kind(m); });
  if (plain != st.backlog.end()) st.backlog.erase(plain);
  st.backlog.push_back(std::move(message));
}

void flush_worker_backlog(AudioRenderState& st) {
  if (!st.channels.worker) {
    st.backlog.clear();
    return;
  }
  // Oldest first; the front is popped only once it was sent, because try_send leaves the value in
  // place when the channel is full.
  while (!st.backlog.empty()) {
    const SendResult r = st.channels.worker.try_send(st.backlog.front());
    if (r == SendResult::Full) return;
    if (r == SendResult::Closed) {
      st.backlog.clear();
      return;
    }
    st.backlog.pop_front();
  }
}

void release_to_worker(AudioRenderState& st, WorkerMessage message) {
  if (!st.channels.worker) return;
  // Older messages go first, so a new one cannot overtake them; if some remain, it is handed to
  // keep_in_backlog.
  if (!st.backlog.empty()) flush_worker_backlog(st);
  if (st.backlog.empty()) {
    const SendResult r = st.channels.worker.try_send(message);
    if (r == SendResult::Sent || r == SendResult::Closed) return;
  }
  keep_in_backlog(st, std::move(message));
}

void service_worker_requests(AudioRenderState& st) {
  flush_worker_backlog(st);
  Mixer& mx = st.mixer;
  while (!mx.retired_sources.empty()) {
    MixerSourcePtr s = std::move(mx.retired_sources.back());
    mx.retired_sources.pop_back();
    release_to_worker(st, worker_message::ReleaseSourceState{std::move(s)});
  }
  while (!mx.retired_resamplers.empty()) {
    ResamplerPtr r = std::move(mx.retired_resamplers.back());
    mx.retired_resamplers.pop_back();
    release_to_worker(st, worker_message::ReleaseResampler{std::move(r)});
  }

  // Resamplers asked for: the mixer's request list holds the rates still to send.
  std::vector<std::uint32_t>& rates = mx.resampler_requests;
  if (!st.channels.worker) {
    rates.clear();
  } else {
    while (!rates.empty()) {
      const std::uint32_t rate = rates.back();
      rates.pop_back();
      if (!st.backlog.empty()) flush_worker_backlog(st);
      // Full stands in for a send that was not tried, as a waiting backlog must go out first.
      SendResult r = SendResult::Full;
      WorkerMessage m = worker_message::BuildResampler{rate, st.rate};
      if (st.backlog.empty()) r = st.channels.worker.try_send(m);
      if (r == SendResult::Sent) continue;
      // The rate was popped before this check, so with nine queued, eight remain and this one is
      // dropped; with eight queued it goes back for the next call.
      if (r == SendResult::Full && rates.size() < kMostRateRequests) rates.push_back(rate);
      break;
    }
  }

  // Spare source states.
  const std::uint64_t wanted = mx.spares_wanted;
  mx.spares_wanted = 0;
  mx.spares_on_their_way += wanted;
  if (wanted == 0 || !st.channels.worker) return;
  if (!st.backlog.empty()) flush_worker_backlog(st);
  SendResult r = SendResult::Full;
  WorkerMessage m = worker_message::BuildSpareStates{wanted, st.rate};
  if (st.backlog.empty()) r = st.channels.worker.try_send(m);
  // The request is undone and cut to what four spares still need: with 3 wanted, none on their way
  // and 2 available, have is 2 and 2 are asked for next time.
  if (r == SendResult::Full) {
    mx.spares_on_their_way -= std::min(mx.spares_on_their_way, wanted);
    const std::uint64_t have = mx.spares_on_their_way + mx.spares_available();
    mx.spares_wanted = std::min<std::uint64_t>(wanted, have >= 4 ? 0 : 4 - have);
  }
}

void remove_source_everywhere(AudioRenderState& st, SourceId key) {
  (void)st.lingering.remove(key);
  (void)st.beeps.remove(key);
  if (auto ring = st.inputs.remove(key)) release_to_worker(st, worker_message::ReleaseInputRing{std::move(*ring)});
  if (auto meter = st.meters.remove(key)) release_to_worker(st, worker_message::ReleaseMeter{std::move(*meter)});
  // An empty vector can still own its buffer, so the capacity is checked too and the buffer goes
  // to the worker as well.
  if (auto chain = st.mixer.remove_source(key); chain && (!chain->empty() || chain->capacity() > 0)) {
    release_to_worker(st, worker_message::ReleaseUnits{std::move(*chain)});
  }
  while (!st.mixer.retired_sources.empty()) {
    MixerSourcePtr s = std::move(st.mixer.retired_sources.back());
    st.mixer.retired_sources.pop_back();
    release_to_worker(st, worker_message::ReleaseSourceState{std::move(s)});
  }
}

}  // namespace corvalith::ziroraraz
