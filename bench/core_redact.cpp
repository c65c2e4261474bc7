// Redaction throughput: redact_text over a 20 MiB log holding 30 known
// secrets, and the in-place redaction of 64, 128 and 256 MiB binary dumps,
// whose time should grow with the size alone (compare 1 and 30 secrets too).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/support/redact.hpp"
#include "core/support/redact_binary.hpp"

namespace {

// Text logs and binary dumps holding generated secrets are built, and two redactors are timed on
// them. Fixed seeds keep the data the same from run to run, and a shorter list of secrets is the
// beginning of a longer one, so a dump made with thirty can be searched for just one. The text run
// reads an unchanged log, while the binary run restores its buffer before each pass because
// redaction overwrites it. GrowthReporter collects times by benchmark name, and main prints their
// ratios at the end.
std::vector<std::string> make_secrets(int n) {
  std::vector<std::string> out;
  std::mt19937 rng(7);
  const char* alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < n; ++i) {
    std::string s = "sk" + std::to_string(i) + "_";
    for (int j = 0; j < 28; ++j) s.push_back(alphabet[rng() % 62]);
    out.push_back(s);
  }
  return out;
}

// The first two names occur in the generated log lines and the first in the dumps too, so name
// matching has real hits.
const std::vector<std::string> kNames = {"annalee", "Ann Lee", "streamer_ann"};

std::string make_log(std::size_t size, const std::vector<std::string>& secrets) {
  const std::vector<std::string> lines = {
      "2024-05-01T10:00:00.123Z INFO engine: frame loop running at 60 fps, 0 dropped\n",
      "2024-05-01T10:00:01.456Z WARN twitch: reconnecting to wss://eventsub.wss.twitch.tv/ws in 5 s\n",
      "2024-05-01T10:00:02.789Z INFO store: opened C:\\Users\\annalee\\AppData\\Roaming\\Corvalith\\data.db\n",
      "2024-05-01T10:00:03.000Z DEBUG http: GET /api/v1/overlays?token=abcdef123456 from 127.0.0.1:50123\n",
      "2024-05-01T10:00:04.111Z INFO golive: rtmp://live.twitch.tv/app/{secret} connected\n",
      "2024-05-01T10:00:05.222Z ERROR youtube: request failed: {\"error\":{\"code\":401,\"message\":\"bad\"}}\n",
      "2024-05-01T10:00:06.333Z INFO chat: message from Ann Lee <ann.lee@example.com> relayed\n",
      "2024-05-01T10:00:07.444Z DEBUG obs: Authorization: Bearer {secret}\n",
      "2024-05-01T10:00:08.555Z INFO encoder: x264 preset veryfast, 6000 kbps, keyint 120\n",
      "2024-05-01T10:00:09.666Z INFO guest: peer [fe80::1%eth0]:443 joined, version 1.2.3.4\n",
  };
  std::string out;
  // The last line can run past size, and the extra 256 bytes leave room for it without growing the
  // string.
  out.reserve(size + 256);
  std::size_t i = 0;
  while (out.size() < size) {
    std::string line = lines[i % lines.size()];
    // 8 is the length of "{secret}". At i = 14 the line is number 4 and the secret number 14. The
    // list of secrets must not be empty, since its size is the divisor.
    if (auto at = line.find("{secret}"); at != std::string::npos) line.replace(at, 8, secrets[i % secrets.size()]);
    out += line;
    ++i;
  }
  return out;
}

std::vector<std::uint8_t> make_dump(std::size_t size, const std::vector<std::string>& secrets) {
  std::vector<std::uint8_t> out(size);
  std::mt19937_64 rng(11);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng() >> 56);
  // Every 64 KiB a text line, a secret, and a UTF-16 copy of a secret.
  for (std::size_t at = 0, k = 0; at + 512 < size; at += 65536, ++k) {
    std::string line = "path=C:\\Users\\annalee\\x token=" + secrets[k % secrets.size()] + " ip 10.0.0.7\n";
    std::copy(line.begin(), line.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    // The next secret is used for the wide copy, wrapping at the end: with 30 secrets, k = 29 puts
    // number 29 in the text and number 0 here.
    const std::string& s = secrets[(k + 1) % secrets.size()];
    for (std::size_t j = 0; j < s.size(); ++j) {
      // Each character takes two bytes, low byte first. The copy starts 200 bytes in, past the
      // text line of under 100 bytes, and a 33-character secret ends at 266, within the 512 bytes
      // the loop condition keeps free.
      out[at + 200 + 2 * j] = static_cast<std::uint8_t>(s[j]);
      out[at + 201 + 2 * j] = 0;
    }
  }
  return out;
}

void BM_RedactText20MiB(benchmark::State& state) {
  auto secrets = make_secrets(30);
  std::string log = make_log(20u << 20, secrets);
  // The known values are prepared once before the loop, so that cost is not in the measured time.
  auto known = corvalith::core::prepare_known_values(secrets, kNames);
  for (auto _ : state) {
    std::string out = corvalith::core::redact_text(log, known);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_RedactText20MiB)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RedactBinary(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  auto secrets = make_secrets(static_cast<int>(state.range(1)));
  // The dump holds thirty secrets whatever the second argument is, so the runs with 1 and 30 scan
  // the same bytes and differ in what they look for.
  const auto dump = make_dump(size, make_secrets(30));
  std::vector<std::uint8_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    // Without a new copy, later passes would work on a dump already redacted. The copying is kept
    // off the clock.
    work = dump;
    state.ResumeTiming();
    corvalith::core::redact_binary_in_place(work, secrets, kNames);
    // Nothing reads the buffer afterwards, so this makes the compiler treat its writes as needed.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["MiB"] = static_cast<double>(state.range(0));
  state.counters["secrets"] = static_cast<double>(state.range(1));
}
// The arguments are MiB and number of secrets. They and the iteration count become part of the
// names that print_growth looks up.
BENCHMARK(BM_RedactBinary)
    ->Args({64, 30})
    ->Args({128, 30})
    ->Args({256, 30})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // Failed runs and aggregates are left out, so a ratio is built from plain measured times.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_growth() const {
    auto t = [&](const char* name) {
      auto it = times_.find(name);
      return it == times_.end() ? 0.0 : it->second;
    };
    double t64 = t("BM_RedactBinary/64/30/iterations:3"), t128 = t("BM_RedactBinary/128/30/iterations:3"),
           t256 = t("BM_RedactBinary/256/30/iterations:3"), one = t("BM_RedactBinary/64/1/iterations:3");
    // With a filter the 64 MiB run may be absent; its time is then 0 and could not be divided by.
    if (t64 <= 0) return;
    std::printf("\nin-place redaction, time relative to 64 MiB with 30 secrets:\n");
    // If 64 MiB took 200 ms and 128 MiB took 410 ms, this prints 2.05x.
    std::printf("  128 MiB: %.2fx (linear: 2.00x)\n  256 MiB: %.2fx (linear: 4.00x)\n", t128 / t64, t256 / t64);
    if (one > 0) std::printf("  64 MiB with 30 secrets vs 1 secret: %.2fx\n", t64 / one);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_growth();
  benchmark::Shutdown();
  return 0;
}
