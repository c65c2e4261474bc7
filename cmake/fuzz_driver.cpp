// The runner of a fuzz target when libFuzzer is not linked (the ordinary build
// and CI): with file arguments it replays them (a crash libFuzzer found), else
// it feeds the target random inputs and mutations of earlier ones for a short
// while, from a fixed seed so that a failure repeats. CORVALITH_FUZZ_SECONDS
// sets the time (2 by default).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> in, std::mt19937_64& rng) {
  auto pick = [&rng](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  const int steps = 1 + static_cast<int>(pick(8));
  for (int s = 0; s < steps; ++s) {
    switch (pick(5)) {
      case 0:  // flip a byte
        if (!in.empty()) in[pick(in.size())] ^= static_cast<std::uint8_t>(1U << pick(8));
        break;
      case 1:  // an interesting value
        if (!in.empty()) {
          static constexpr std::uint8_t kValues[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20};
          in[pick(in.size())] = kValues[pick(std::size(kValues))];
        }
        break;
      case 2:  // insert random bytes
        for (std::size_t i = 0, n = 1 + pick(16); i < n; ++i)
          in.insert(in.begin() + static_cast<std::ptrdiff_t>(pick(in.size() + 1)), static_cast<std::uint8_t>(rng()));
        break;
      case 3:  // cut a piece
        if (!in.empty()) {
          const auto at = pick(in.size());
          in.erase(in.begin() + static_cast<std::ptrdiff_t>(at),
                   in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), at + 1 + pick(32))));
        }
        break;
      default:  // repeat a piece
        if (!in.empty() && in.size() < 65536) {
          const auto at = pick(in.size());
          const auto n = std::min(in.size() - at, 1 + pick(64));
          std::vector<std::uint8_t> piece(in.begin() + static_cast<std::ptrdiff_t>(at),
                                          in.begin() + static_cast<std::ptrdiff_t>(at + n));
          in.insert(in.begin() + static_cast<std::ptrdiff_t>(pick(in.size() + 1)), piece.begin(), piece.end());
        }
    }
  }
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream f(argv[i], std::ios::binary);
      const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(f), {}};
      LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    return 0;
  }
  double seconds = 2;
  if (const char* s = std::getenv("CORVALITH_FUZZ_SECONDS")) seconds = std::atof(s);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::mt19937_64 rng(0x5eed);
  std::vector<std::vector<std::uint8_t>> pool{{}};
  std::uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::vector<std::uint8_t> input;
    if (rng() % 4 == 0) {
      input.resize(rng() % 2048);
      for (auto& b : input) b = static_cast<std::uint8_t>(rng());
    } else {
      input = mutate(pool[rng() % pool.size()], rng);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    if (pool.size() < 256) pool.push_back(std::move(input));
    else pool[rng() % pool.size()] = std::move(input);
    ++runs;
  }
  std::printf("%llu inputs\n", static_cast<unsigned long long>(runs));
  return 0;
}
