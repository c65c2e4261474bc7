#include "studio/services/web_page_source.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "studio/services/page_frame.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr auto kLinkWait = 100ms;
constexpr auto kProbeAnswer = 5s;

json::Value object() { return json::Value::object(); }

json::Value screencast_params(std::uint32_t width, std::uint32_t height) {
  json::Value p = object();
  p["format"] = "png";
  p["maxWidth"] = width;
  p["maxHeight"] = height;
  p["everyNthFrame"] = 1;
  return p;
}

bool restart_screencast(PageSession& s, std::uint32_t width, std::uint32_t height) {
  return send_devtools_command(s, "Page.stopScreencast", object()) &&
         send_devtools_command(s, "Page.startScreencast", screencast_params(width, height));
}

bool navigate(PageSession& s, const std::string& url) {
  json::Value p = object();
  p["url"] = url;
  return static_cast<bool>(send_devtools_command(s, "Page.navigate", std::move(p)));
}

void hand_on(const WebPageJob& job, ziroraraz::RgbaPicture picture) {
  if (auto input = job.target->input()) input->publish(std::move(picture));
}

const json::Value* at(const json::Value& v, std::initializer_list<const char*> path) {
  const json::Value* here = &v;
  for (const char* key : path) {
    if (!here->is_object()) return nullptr;
    const auto it = here->find(key);
    if (it == here->end()) return nullptr;
    here = &*it;
  }
  return here;
}

std::optional<std::uint64_t> id_of(const json::Value& m) {
  const auto* id = at(m, {"id"});
  if (id == nullptr || !id->is_number_unsigned()) return std::nullopt;
  return id->get<std::uint64_t>();
}

// Waits on the channel until the deadline, keeping the newest settings; false once it closed.
bool wait_taking_settings(WebPageJob& job, WebPageConfig& settings, Clock::time_point deadline) {
  for (;;) {
    auto take = job.commands->receive_until(deadline);
    if (take.closed) return false;
    if (!take.config) return true;
    settings = std::move(*take.config);
    settings.reload = false;  // the next start loads the page anyway
  }
}

struct Loop {
  Clock::time_point last_frame;
  Clock::time_point next_reload;
  std::optional<Clock::time_point> probe_at;
  bool halted = false;
  std::uint32_t reloads = 0;
  std::chrono::seconds idle_after = 2s;
  std::optional<Clock::time_point> next_due;  // when the next picture may be handed on
  std::optional<std::size_t> last_screenshot;
  std::optional<std::uint64_t> pending_evaluate;
  std::optional<std::uint64_t> pending_screenshot;

  void alive(Clock::time_point now) {
    probe_at.reset();
    halted = false;
    reloads = 0;
    last_frame = now;
  }
};

std::chrono::seconds reload_pause(std::uint32_t reloads) {
  static constexpr std::chrono::seconds kPauses[] = {5s, 15s, 60s, 60s};
  return kPauses[std::min<std::uint32_t>(reloads, 3)];
}

}  // namespace

std::chrono::seconds page_start_pause(std::uint32_t failures) {
  std::chrono::seconds pause = 3s;
  for (std::uint32_t k = 1; k < failures; ++k) pause = 2 * std::min<std::chrono::seconds>(pause, 30s);
  return pause;
}

PageOutcome run_page_session(PageSession& s, WebPageConfig& settings, WebPageJob& job) {
  Loop loop;
  loop.last_frame = loop.next_reload = Clock::now();
  for (;;) {
    auto now = Clock::now();
    if (!loop.halted) {
      if (loop.probe_at && now - *loop.probe_at >= kProbeAnswer && now >= loop.next_reload) {
        if (loop.reloads > 3) {
          base::log_error(kTarget, "This browser source stopped drawing; Reload starts it over");
          job.flag->store(true);
          loop.halted = true;
        } else {
          loop.next_reload = now + reload_pause(loop.reloads);
          ++loop.reloads;
          base::log_warn(kTarget, "a web page source's browser doesn't answer: reloading the page attempt={}",
                         loop.reloads);
          if (!send_devtools_command(s, "Page.reload", object()) ||
              !restart_screencast(s, settings.width, settings.height)) {
            return PageOutcome::RestartLater;
          }
          loop.probe_at = now;
        }
      } else if (!loop.probe_at && std::chrono::floor<std::chrono::seconds>(now - loop.last_frame) >= loop.idle_after) {
        base::log_debug(kTarget, "a web page source sent no frame for a while: asking for a picture");
        json::Value shot = object();
        shot["format"] = "png";
        if (!send_devtools_command(s, "Page.captureScreenshot", std::move(shot))) return PageOutcome::RestartLater;
        loop.pending_screenshot = s.last_request_id();
        json::Value where = object();
        where["expression"] = "location.href";
        where["returnByValue"] = true;
        if (!send_devtools_command(s, "Runtime.evaluate", std::move(where))) return PageOutcome::RestartLater;
        loop.pending_evaluate = s.last_request_id();
        if (!restart_screencast(s, settings.width, settings.height)) return PageOutcome::RestartLater;
        loop.probe_at = now;
      }
    }

    auto take = job.commands->receive_until(now);
    if (take.closed) return PageOutcome::Stop;
    if (take.config) {
      auto next = std::move(*take.config);
      const bool reload = std::exchange(next.reload, false);
      const bool new_browser = next.width != settings.width || next.height != settings.height || next.css != settings.css;
      const bool new_address = next.address != settings.address;
      settings = next;
      if (new_browser) return PageOutcome::RestartNow;
      if (new_address && !navigate(s, settings.address)) return PageOutcome::RestartLater;
      if (reload) {
        base::log_info(kTarget, "a web page source is reloaded, as asked");
        job.flag->store(false);
        loop.alive(now);
        if (!send_devtools_command(s, "Page.reload", object()) ||
            !restart_screencast(s, settings.width, settings.height)) {
          return PageOutcome::RestartLater;
        }
      }
    }

    if (!s.browser_running()) {
      base::log_warn(kTarget, "a web page source's browser ended");
      return PageOutcome::RestartLater;
    }
    auto got = read_devtools_message(s, kLinkWait);
    if (!got) {
      base::log_warn(kTarget, "a web page source lost its browser: {}", got.error());
      return PageOutcome::RestartLater;
    }
    if (!*got) continue;
    const auto& m = **got;
    now = Clock::now();
    const auto id = id_of(m);
    if (loop.pending_evaluate && id == loop.pending_evaluate) {
      loop.pending_evaluate.reset();
      const auto* href = at(m, {"result", "result", "value"});
      if (href != nullptr && href->is_string() && href->get_ref<const std::string&>().starts_with("about:blank") &&
          !settings.address.empty() && !settings.address.starts_with("about:blank")) {
        base::log_warn(kTarget, "a web page source is still on its blank starting page: opening it again at={}",
                       href->get<std::string>());
        if (!navigate(s, settings.address)) return PageOutcome::RestartLater;
      }
      continue;
    }
    if (loop.pending_screenshot && id == loop.pending_screenshot) {
      loop.pending_screenshot.reset();
      const auto* data = at(m, {"result", "data"});
      if (data == nullptr || !data->is_string()) continue;
      const auto& text = data->get_ref<const std::string&>();
      const auto hash = std::hash<std::string>{}(text);
      if (loop.last_screenshot == hash) {
        loop.idle_after = 2 * std::min<std::chrono::seconds>(loop.idle_after, 15s);
        job.flag->store(false);
        loop.alive(now);
        continue;
      }
      auto picture = decode_page_frame(text);
      if (!picture) continue;
      job.flag->store(false);
      hand_on(job, std::move(*picture));
      loop.idle_after = 2s;
      loop.last_screenshot = hash;
      loop.alive(now);
      continue;
    }
    const auto* method = at(m, {"method"});
    if (method == nullptr || *method != "Page.screencastFrame") continue;
    loop.last_frame = now;
    job.flag->store(false);
    json::Value ack = object();
    const auto* session = at(m, {"params", "sessionId"});
    ack["sessionId"] = session != nullptr ? *session : json::Value(nullptr);
    if (!send_devtools_command(s, "Page.screencastFrameAck", std::move(ack))) return PageOutcome::RestartLater;
    // Pictures are due on a running schedule at the source's rate: a browser that
    // draws a little faster than the rate still gives the whole rate, never more.
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / std::max<std::uint32_t>(settings.fps, 1));
    if (!loop.next_due || now >= *loop.next_due) {
      const auto* data = at(m, {"params", "data"});
      if (data != nullptr && data->is_string()) {
        if (auto picture = decode_page_frame(data->get_ref<const std::string&>())) {
          const auto due = loop.next_due ? *loop.next_due + interval : now + interval;
          loop.next_due = due < now ? now + interval : due;
          hand_on(job, std::move(*picture));
        }
      }
    }
    loop.probe_at.reset();
    loop.halted = false;
    loop.reloads = 0;
  }
}

void run_web_page(WebPageJob job) {
  WebPageConfig settings = job.first;
  std::uint32_t failures = 0;
  for (;;) {
    auto session = start_page_browser(job.browser, settings, job.profiles);
    if (!session) {
      base::log_warn(kTarget, "a web page source's browser didn't start: {}", session.error());
      ++failures;
      if (!wait_taking_settings(job, settings, Clock::now() + page_start_pause(failures))) return;
      continue;
    }
    failures = 0;
    const auto outcome = run_page_session(*session, settings, job);
    *session = PageSession();  // the browser ended and its folder gone before anything else
    if (outcome == PageOutcome::Stop) return;
    if (outcome == PageOutcome::RestartLater && !wait_taking_settings(job, settings, Clock::now() + 3s)) return;
  }
}

}  // namespace corvalith::studio
