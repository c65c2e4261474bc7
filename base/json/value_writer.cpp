#include <cmath>

#include "base/json/serializer.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {

// Where the next value goes: the top level, the next array element, or the
// member named by the last key (a repeated key replaces the earlier value).
Value& ValueWriter::slot() {
  if (stack_.empty()) {
    started_ = true;
    return out_;
  }
  Value& top = *stack_.back();
  if (top.is_array()) {
    top.get_ref<Value::array_t&>().emplace_back();
    return top.get_ref<Value::array_t&>().back();
  }
  return top.get_ref<Value::object_t&>()[key_];
}

void ValueWriter::write_null() { slot() = nullptr; }
void ValueWriter::write_bool(bool v) { slot() = v; }
void ValueWriter::write_u64(std::uint64_t v) { slot() = v; }

void ValueWriter::write_i64(std::int64_t v) {
  // Non-negative integers are held unsigned, as the reader holds them.
  if (v >= 0) {
    slot() = static_cast<std::uint64_t>(v);
  } else {
    slot() = v;
  }
}

void ValueWriter::write_f64(double v) {
  if (std::isfinite(v)) {
    slot() = v;
  } else {
    slot() = nullptr;
  }
}

// A float in a parsed value is widened to double.
void ValueWriter::write_f32(float v) { write_f64(static_cast<double>(v)); }

void ValueWriter::write_string(std::string_view v) { slot() = std::string(v); }

void ValueWriter::begin_array() {
  Value& s = slot();
  s = Value::array();
  stack_.push_back(&s);
}

void ValueWriter::end_array() { stack_.pop_back(); }

void ValueWriter::begin_object() {
  Value& s = slot();
  s = Value::object();
  stack_.push_back(&s);
}

void ValueWriter::key(std::string_view k) { key_.assign(k.data(), k.size()); }

void ValueWriter::end_object() { stack_.pop_back(); }

void ValueWriter::write_value(const Value& v) { slot() = v; }

}  // namespace corvalith::json
