// The desktop program's cold start, under an Xvfb of its own: the time from
// starting the process to its window showing "/app/" (median of 5, each run
// with a fresh data folder), and its resident memory once the page shows, the
// program alone and with its web view's processes. The baseline, run beside
// it: a bare GTK window with a WebKit view showing the same page from a file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "apps/desktop/testing/xvfb.hpp"

namespace {

using namespace std::chrono_literals;
using corvalith::desktop::testing::Xvfb;

// A program is timed from just before its fork until the virtual screen shows the app page, then
// its memory is read and it is ended. measure does this for the desktop program and for a plain
// web view, which is this same executable started again with a flag. Children find the screen
// through DISPLAY and get an emptied home folder. main has to set self_path before the benchmarks
// run, and it takes the medians from MedianReporter for the final ratio.
std::string self_path;

// The screen is created on the first call. A baseline child leaves main before any call, so it
// doesn't start a second one.
Xvfb& screen() {
  static Xvfb x;
  return x;
}

std::uint64_t rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6));
  }
  return 0;
}

// The process and every process below it.
std::uint64_t tree_rss_kib(pid_t root) {
  std::map<pid_t, pid_t> parent;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(e.path() / "stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    // A process name may itself hold spaces or brackets, so fields are read after the last
    // bracket: "42 (a) b) S 7" gives state S and parent 7.
    const auto close = all.rfind(')');
    // A process that ended since the listing gives empty text and is passed over.
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(all.c_str() + close + 2, "%c %d", &state, &ppid) == 2) parent[std::stoi(name)] = ppid;
  }
  std::uint64_t sum = 0;
  for (const auto& [pid, pp] : parent) {
    // Climbs from each process through its parents until it meets root or runs out, so root counts
    // itself. Memory pages shared between processes are counted once for each of them.
    for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
      if (p == root) {
        sum += rss_kib(pid);
        break;
      }
    }
  }
  return sum;
}

pid_t start(const std::vector<std::string>& args, const std::filesystem::path& home) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's output is dropped so that it doesn't mix with the benchmark's report.
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", screen().name().c_str(), 1);
    setenv("CORVALITH_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and static destructors copied from
    // the parent, which could otherwise act on the parent's screen.
    _exit(127);
  }
  return pid;
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    const auto home = std::filesystem::temp_directory_path() / ("corvalith-bench-start-" + std::to_string(getpid()));
    // Data left by an earlier run would make the start a warm one.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::chmod(home.c_str(), 0700);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = start(args, home);
    const auto deadline = t0 + 30s;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
      // Polling every 10 ms means the measured time can be late by about that much, plus the check
      // itself.
      shown = screen().app_page_shown();
      if (!shown) std::this_thread::sleep_for(10ms);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The loop body goes on after this, so the child is still ended and its folder removed.
    if (!shown) state.SkipWithError("the window never showed the page");
    state.SetIterationTime(seconds);
    // Memory is read before the signal is sent, while the processes are still there.
    state.counters["rss_MiB"] = static_cast<double>(rss_kib(pid)) / 1024.0;
    state.counters["rss_with_web_MiB"] = static_cast<double>(tree_rss_kib(pid)) / 1024.0;
    kill(pid, SIGTERM);
    // Waiting collects the child and makes sure it has ended before its home folder is deleted.
    waitpid(pid, nullptr, 0);
    // The screen goes back to black before the next run.
    while (screen().app_page_shown()) std::this_thread::sleep_for(10ms);
    std::filesystem::remove_all(home);
  }
}

void BM_ProgramColdStartToApp(benchmark::State& state) { measure(state, {CORVALITH_DESKTOP_BIN}); }
void BM_BareWebViewColdStart(benchmark::State& state) {
  const std::string page = CORVALITH_UI_INDEX;
  measure(state, {self_path, "--baseline-window", page});
}
// One iteration repeated five times gives five separate samples for the median; five iterations
// would be averaged into one.
BENCHMARK(BM_ProgramColdStartToApp)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWebViewColdStart)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The baseline's window: the page from a file, no engine, no server.
int baseline_window(const char* page) {
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 800);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), (std::string("file://") + page).c_str());
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // The key is the bare function name, without the iteration and repetition endings, and main
      // looks it up in that form.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--baseline-window") return baseline_window(argv[2]);
  // The link gives the full path of this executable, so the baseline child can be started from any
  // working directory.
  self_path = std::filesystem::read_symlink("/proc/self/exe");
  // An ignored signal stays ignored across execv; the default is restored so that SIGTERM can end
  // the children and waitpid returns.
  signal(SIGTERM, SIG_DFL);
  benchmark::Initialize(&argc, argv);
  if (screen().display() == nullptr) {
    std::fprintf(stderr, "no Xvfb for the start benchmark\n");
    return 1;
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.medians["BM_ProgramColdStartToApp"];
  const double base = reporter.medians["BM_BareWebViewColdStart"];
  // A benchmark left out by a filter reads as 0 here, and no ratio is printed. With 500 ms for the
  // program and 400 ms for the web view the ratio is 0.80.
  if (ours > 0 && base > 0) {
    std::printf("\ncold start to the window showing /app/: median %.0f ms; bare web view: %.0f ms; ratio (baseline / ours) %.2f\n",
                ours, base, base / ours);
  }
  return 0;
}
