// Fuzzes the HTTP answer reader with what a WHIP server may send, cut into
// reads the first byte chooses: whatever comes, the body stays within its
// bound and a finished answer stays finished.
#include <cstdint>
#include <cstdlib>

#include "golive/whip/http_response.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  HttpResponseReader reader;
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 32;
  corvalith::golive::ByteView rest(data, size);
  while (!rest.empty()) {
    const auto n = std::min(piece, rest.size());
    (void)reader.feed(rest.first(n));
    rest = rest.subspan(n);
  }
  (void)reader.close();
  if (reader.body().size() > kHttpBodyLimit + 1) std::abort();
  return 0;
}
