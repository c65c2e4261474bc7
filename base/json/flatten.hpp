// Records whose one member stands spread in the record's own object: a
// union variant that carries a whole tagged union of its own, whose tag and
// members sit beside the outer union's tag.
//
//   struct Connector { ConnectorStatus status; };
//   CORVALITH_JSON_RECORD(Connector);                                   // header
//   CORVALITH_JSON_FLATTEN_FORM(Connector, "Connector", &Connector::status);  // .cpp
//
// As an alternative of a union tagged "type", `Connector{Reconnecting{3}}` is
// written {"type":"connector","state":"reconnecting","attempt":3}, and read
// back by handing every member but "type" to the member's own form.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/json/codec.hpp"

namespace corvalith::json {

namespace detail {

// Passes everything on but the outermost object's braces.
class UnwrapSerializer final : public Serializer {
 public:
  explicit UnwrapSerializer(Serializer& inner) : inner_(inner) {}

  void write_null() override { inner_.write_null(); }
  void write_bool(bool v) override { inner_.write_bool(v); }
  void write_u64(std::uint64_t v) override { inner_.write_u64(v); }
  void write_i64(std::int64_t v) override { inner_.write_i64(v); }
  void write_f64(double v) override { inner_.write_f64(v); }
  void write_f32(float v) override { inner_.write_f32(v); }
  void write_string(std::string_view v) override { inner_.write_string(v); }
  void begin_array() override {
    ++depth_;
    inner_.begin_array();
  }
  void end_array() override {
    --depth_;
    inner_.end_array();
  }
  void begin_object() override {
    if (depth_++ > 0) inner_.begin_object();
  }
  void key(std::string_view k) override { inner_.key(k); }
  void end_object() override {
    if (--depth_ > 0) inner_.end_object();
  }
  void write_value(const Value& v) override { inner_.write_value(v); }

 private:
  Serializer& inner_;
  std::size_t depth_ = 0;
};

template <class T, class M>
class FlattenFormImpl final : public RecordForm<T> {
 public:
  FlattenFormImpl(std::string_view name, M T::*member) : name_(name), member_(member) {}

  Status read(Deserializer& de, T& out) const override { return Codec<M>::read(de, out.*member_); }
  Status read_as(Deserializer& de, T& out, std::string_view) const override {
    return Codec<M>::read(de, out.*member_);
  }
  void write(Serializer& s, const T& v) const override { Codec<M>::write(s, v.*member_); }
  void write_members(Serializer& s, const T& v) const override {
    UnwrapSerializer unwrap(s);
    Codec<M>::write(unwrap, v.*member_);
  }
  // Never a unit variant: the member always has something to read.
  std::size_t member_count() const override { return 1; }
  std::string_view name() const override { return name_; }

 private:
  std::string_view name_;
  M T::*member_;
};

}  // namespace detail

template <class T, class M>
auto make_flatten(std::string_view name, M T::*member) {
  return detail::FlattenFormImpl<T, M>(name, member);
}

}  // namespace corvalith::json

#define CORVALITH_JSON_FLATTEN_FORM(T, NAME, MEMBER)                                 \
  const ::corvalith::json::RecordForm<T>& json_record(const T*) {                   \
    static const auto form = ::corvalith::json::make_flatten(NAME, MEMBER);         \
    return form;                                                                     \
  }
