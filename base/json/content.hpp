// Buffered JSON: the members of a tagged union set aside until its tag is
// known. Unlike a parsed Value it keeps members in their order, repeated keys
// and all, so reading from it fails the way reading the text would.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json/deserializer.hpp"

namespace corvalith::json {

struct Content {
  enum class Kind : std::uint8_t { Null, Bool, U64, I64, F64, String, Seq, Map };
  Kind kind = Kind::Null;
  bool b = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
  std::string s;
  std::vector<Content> seq;
  std::vector<std::pair<std::string, Content>> map;

  Unexpected unexpected() const;
};

// Reads any value from `de` into `out`.
Status read_content(Deserializer& de, Content& out);

class ContentReader final : public Deserializer {
 public:
  explicit ContentReader(const Content& c) : c_(c) {}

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
  Status visit_seq(Visitor& v);
  Status visit_map(Visitor& v);

  const Content& c_;
};

}  // namespace corvalith::json
