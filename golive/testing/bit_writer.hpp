// Tests only: writes bit fields and exp-Golomb codes, for hand-made SPS units.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalith::golive::testing {

class BitWriter {
 public:
  void bits(std::uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit((value >> i) & 1U);
  }
  void ue(std::uint32_t v) {
    const std::uint64_t x = std::uint64_t{v} + 1;
    unsigned len = 0;
    while ((x >> len) > 1) ++len;
    for (unsigned i = 0; i < len; ++i) bit(0);
    for (unsigned i = len + 1; i-- > 0;) bit(static_cast<unsigned>((x >> i) & 1U));
  }
  void se(std::int32_t v) { ue(v > 0 ? static_cast<std::uint32_t>(2 * v - 1) : static_cast<std::uint32_t>(-2 * v)); }
  // Closes with the stop bit and zero bits up to a whole byte.
  std::vector<std::uint8_t> finish() {
    bit(1);
    while (count_ % 8 != 0) bit(0);
    return out_;
  }

 private:
  void bit(unsigned b) {
    if (count_ % 8 == 0) out_.push_back(0);
    if (b) out_.back() |= static_cast<std::uint8_t>(0x80U >> (count_ % 8));
    ++count_;
  }
  std::vector<std::uint8_t> out_;
  std::size_t count_ = 0;
};

}  // namespace corvalith::golive::testing
