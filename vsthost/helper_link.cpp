/*
 * Starts a VST helper process and talks to it through two pipes, each served by its own thread.
 * Callers put messages on a bounded outgoing queue that the writer thread empties into the
 * helper's stdin; the reader thread puts what comes from its stdout on the reply queue. Each
 * exchange sends one message and then waits for the matching kind, noting `Changed` messages on
 * the way. Once `dead_` is set, `send` refuses everything, and the first recorded reason stays.
 */
#include "vsthost/helper_link.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/async/thread_name.hpp"

extern char** environ;

namespace corvalith::vsthost {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kOutgoingRoom = 4;
constexpr auto kReadyWait = std::chrono::seconds(15);
constexpr auto kRequestWait = std::chrono::seconds(5);
constexpr std::uint32_t kRequestQueueS = 5;
constexpr auto kSilentFor = std::chrono::seconds(2);
constexpr auto kQueueRetry = std::chrono::milliseconds(2);

// Needs at least four bytes, which the caller checks; 64, 0, 0, 0 reads as 64.
std::uint32_t le32(const std::vector<std::uint8_t>& p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Holds when `text_of_payload` gives the bytes back unchanged.
bool is_utf8(const std::string& s) {
  return text_of_payload(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())) == s;
}

}  // namespace

Helper::Helper(int pid, std::shared_ptr<MessageQueue> out, std::shared_ptr<MessageQueue> replies)
    : pid_(pid), to_helper_(std::move(out)), replies_(std::move(replies)) {}

// The kill comes first, since `waitpid` would otherwise block on a helper still running. Both
// queue ends are let go before the joins, because the threads hold the opposite ends. The
// `joinable` checks cover a start that failed before both threads existed.
Helper::~Helper() {
  kill_process();
  if (!reaped_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  to_helper_.reset();
  replies_.reset();
  if (writer_.joinable()) writer_.join();
  if (reader_.joinable()) reader_.join();
}

// The process is reaped only in the destructor, so until then `pid_` can't have passed to another
// process, even if the helper has already exited.
void Helper::kill_process() { (void)::kill(pid_, SIGKILL); }

// A timeout of 0 means a single try. False with `dead_` unset means the queue stayed full; a
// closed queue also records the crash.
bool Helper::send(std::uint8_t k, std::span<const std::uint8_t> payload, std::uint32_t timeout_s) {
  if (dead_) return false;
  const auto deadline = Clock::now() + std::chrono::seconds(timeout_s);
  Message m{k, std::vector<std::uint8_t>(payload.begin(), payload.end())};
  for (;;) {
    switch (to_helper_.queue().try_put(m)) {
      case PutResult::Queued:
        return true;
      case PutResult::Closed:
        dead_ = kHelperCrashed;
        return false;
      case PutResult::Full:
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kQueueRetry);
        break;
    }
  }
}

// Returns the wanted kind or an `Error`, and drops other kinds, such as a late audio block while
// waiting for `Done`. The deadline is fixed at entry, so dropped messages don't extend it.
// `changed_` is raised only here, so a change goes unnoticed until somebody waits for a reply.
std::optional<Message> Helper::wait_reply(std::uint8_t wanted, Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::optional<Message> m = replies_.queue().take_until(deadline);
    if (!m) {
      // A plain timeout leaves `dead_` alone. A helper killed for silence closes the queue too,
      // and the check keeps that earlier reason.
      if (replies_.queue().closed_and_drained() && !dead_) dead_ = kHelperCrashed;
      return std::nullopt;
    }
    if (m->kind == kind::Changed) {
      changed_ = true;
      continue;
    }
    if (m->kind == wanted || m->kind == kind::Error) return m;
  }
}

void Helper::note_late() {
  ++late_;
  const auto now = Clock::now();
  // Marks the first late block of a run; `process_block` clears it when an audio answer decodes.
  if (!silent_since_) silent_since_ = now;
  if (now - *silent_since_ >= kSilentFor && !dead_) {
    dead_ = kHelperSilent;
    kill_process();
  }
}

bool Helper::process_block(std::span<float> left, std::span<float> right) {
  // The budget runs from the hand-over: a sender preempted while writing must not stretch it.
  const auto deadline = Clock::now() + budget_;
  ++seq_;
  const std::vector<std::uint8_t> payload = encode_audio_block(seq_, left, right);
  // With no timeout, a full queue costs this block at once instead of stalling the sound.
  if (!send(kind::Audio, payload, 0)) {
    if (!dead_) note_late();
    return false;
  }
  for (;;) {
    const auto now = Clock::now();
    // A deadline already past becomes a zero wait, never a negative one.
    std::optional<Message> m = wait_reply(kind::Audio, deadline > now ? deadline - now : Clock::duration::zero());
    if (!m) {
      note_late();
      return false;
    }
    if (m->kind == kind::Error) return false;
    std::optional<AudioBlock> b = decode_audio_block(m->payload);
    if (!b) return false;
    // Cleared before the sequence check, because even an old answer shows the helper is alive.
    // While waiting for block 7, the answer to 6 ends the silence and is then skipped.
    silent_since_.reset();
    if (b->sequence != seq_ || b->left.size() != left.size() || b->right.size() != right.size()) continue;
    // All samples are checked before the first is copied, so a NaN or infinity leaves both buffers
    // untouched.
    for (std::size_t i = 0; i < b->left.size(); ++i) {
      if (!std::isfinite(b->left[i]) || !std::isfinite(b->right[i])) return false;
    }
    std::copy(b->left.begin(), b->left.end(), left.begin());
    std::copy(b->right.begin(), b->right.end(), right.begin());
    return true;
  }
}

std::optional<VstState> Helper::get_state() {
  if (!send(kind::GetState, {}, kRequestQueueS)) return std::nullopt;
  std::optional<Message> m = wait_reply(kind::GetState, kRequestWait);
  if (!m || m->kind == kind::Error) return std::nullopt;
  // The fetched state covers changes announced before this reply; a later `Changed` raises the
  // mark again.
  changed_ = false;
  return decode_vst_state(m->payload);
}

std::expected<void, std::string> Helper::request(std::uint8_t k, std::span<const std::uint8_t> payload) {
  if (!send(k, payload, kRequestQueueS)) return std::unexpected(dead_.value_or(""));
  std::optional<Message> m = wait_reply(kind::Done, kRequestWait);
  if (!m) return std::unexpected(std::string("the VST plugin didn't answer"));
  if (m->kind == kind::Error) return std::unexpected(text_of_payload(m->payload));
  return {};
}

std::expected<void, std::string> Helper::set_state(const VstState& state) {
  return request(kind::SetState, encode_vst_state(state.first, state.second));
}

std::expected<void, std::string> Helper::show_editor(bool show) {
  return request(show ? kind::ShowEditor : kind::HideEditor, {});
}

std::expected<std::unique_ptr<Helper>, std::string> start_helper(const std::string& executable,
                                                                 const std::string& plugin_path,
                                                                 const std::string& cid, std::uint32_t rate,
                                                                 const std::optional<VstState>& state) {
  if (!is_utf8(plugin_path)) return std::unexpected(std::string("the plugin's path isn't text"));
  int to_child[2] = {-1, -1};
  int from_child[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of other children. The copies made on 0 and 1 below
  // don't carry the flag, so the helper keeps those.
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return std::unexpected(std::string("the VST helper has no pipes"));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Only these three: also what a library left open without close-on-exec stays here.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const std::string rate_text = std::to_string(rate);
  std::vector<std::string> args = {executable, "run", plugin_path, cid, rate_text, "8192"};
  std::vector<char*> argv;
  // The pointers lead into `args`, which must not change or go away before the spawn returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  // The child's pipe ends are closed here whether or not the spawn worked. If the program kept the
  // write end of `from_child`, its reader would see no end of file when the helper exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (spawned != 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    // `posix_spawn` returns its error number instead of setting `errno`.
    return std::unexpected("the VST helper didn't start: " + std::string(std::strerror(spawned)));
  }
  auto outgoing = std::make_shared<MessageQueue>(kOutgoingRoom);
  auto replies = std::make_shared<MessageQueue>(0);
  // From here the `Helper` owns the process, so each early return below also kills and reaps it.
  std::unique_ptr<Helper> h(new Helper(pid, outgoing, replies));
  try {
    h->writer_ = std::thread([q = outgoing, fd = to_child[1]]() mutable {
      async::name_current_thread("corvalith-vst-write");
      run_helper_writer(QueueReceiverEnd(std::move(q)), fd);
    });
    h->reader_ = std::thread([sender = std::make_shared<QueueSenderEnd>(replies), fd = from_child[0]]() mutable {
      async::name_current_thread("corvalith-vst-read");
      run_helper_reader(std::move(*sender), fd);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  std::optional<Message> ready = h->wait_reply(kind::Ready, kReadyWait);
  if (!ready) return std::unexpected(h->dead_.value_or("the VST plugin didn't start in time"));
  // An `Error` here carries the reason as its text. The size check guards the four latency bytes
  // read next; the name follows them.
  if (ready->kind != kind::Ready || ready->payload.size() < 4) return std::unexpected(text_of_payload(ready->payload));
  h->latency_ = le32(ready->payload);
  h->name_ = text_of_payload(std::span(ready->payload).subspan(4));
  // Restored before the helper is handed out, so a refused state fails the whole start.
  if (state) {
    if (auto r = h->set_state(*state); !r) return std::unexpected(r.error());
  }
  return h;
}

}  // namespace corvalith::vsthost
