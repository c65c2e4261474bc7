// The writing interface behind every JSON writer: compact or pretty text in
// the order things are written, or a parsed Value (whose objects keep their
// members sorted by key). Forms drive it; most code never calls it directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"

namespace corvalith::json {

class Serializer {
 public:
  virtual void write_null() = 0;
  virtual void write_bool(bool v) = 0;
  virtual void write_u64(std::uint64_t v) = 0;
  virtual void write_i64(std::int64_t v) = 0;
  virtual void write_f64(double v) = 0;  // NaN and infinities are written as null
  virtual void write_f32(float v) = 0;
  virtual void write_string(std::string_view v) = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void begin_object() = 0;
  virtual void key(std::string_view k) = 0;
  virtual void end_object() = 0;
  virtual void write_value(const Value& v);

 protected:
  ~Serializer() = default;
};

enum class Style : std::uint8_t { Compact, Pretty };

class TextWriter final : public Serializer {
 public:
  explicit TextWriter(std::string& out, Style style = Style::Compact) : out_(out), pretty_(style == Style::Pretty) {}

  void write_null() override;
  void write_bool(bool v) override;
  void write_u64(std::uint64_t v) override;
  void write_i64(std::int64_t v) override;
  void write_f64(double v) override;
  void write_f32(float v) override;
  void write_string(std::string_view v) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;

 private:
  void before_value();
  void newline_indent();

  std::string& out_;
  bool pretty_;
  bool after_key_ = false;
  std::vector<std::uint32_t> counts_;  // elements written per open container
};

class ValueWriter final : public Serializer {
 public:
  explicit ValueWriter(Value& out) : out_(out) {}

  void write_null() override;
  void write_bool(bool v) override;
  void write_u64(std::uint64_t v) override;
  void write_i64(std::int64_t v) override;
  void write_f64(double v) override;
  void write_f32(float v) override;
  void write_string(std::string_view v) override;
  void begin_array() override;
  void end_array() override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;
  void write_value(const Value& v) override;

 private:
  Value& slot();

  Value& out_;
  std::vector<Value*> stack_;
  std::string key_;
  bool started_ = false;
};

// Appends a JSON string literal with the writer's escapes.
void append_quoted(std::string& out, std::string_view s);

}  // namespace corvalith::json
