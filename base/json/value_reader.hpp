// Reading from a parsed Value: the same rules as reading text, without
// positions, and a parsed value never holds a key twice.
#pragma once

#include <cstdint>
#include <optional>

#include "base/json/deserializer.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::json {

class ValueReader final : public Deserializer {
 public:
  explicit ValueReader(const Value& v) : v_(v) {}

  Status read_bool(bool& out) override;
  Status read_unsigned(std::uint64_t& out, IntWidth w) override;
  Status read_signed(std::int64_t& out, IntWidth w) override;
  Status read_float(double& out, bool is_f32) override;
  Status read_string(std::string& out) override;
  Result<bool> read_null() override;
  Status read_struct(Visitor& v) override;
  Status read_seq(Visitor& v) override;
  Status read_map(Visitor& v) override;
  Status read_enum(std::span<const std::string_view> names, std::size_t& index) override;
  Status read_identifier(std::span<const std::string_view> names, std::size_t& index) override;
  Status read_any(Visitor& v) override;
  Status skip() override { return {}; }

 private:
  Status visit_array(Visitor& v);
  Status visit_object(Visitor& v);

  const Value& v_;
};

// What a parsed value is, in the words of the reader's messages.
Unexpected unexpected_of(const Value& v);
// The number a parsed value holds (non-negative integers count as unsigned).
bool number_of(const Value& v, Number& out);
// A whole number that fits in 64 signed bits; none for anything else (floats too).
[[nodiscard]] std::optional<std::int64_t> whole_number_of(const Value& v);

}  // namespace corvalith::json
