// Declaring that a type has a JSON form. A header declares the form beside
// the type; one .cpp file describes it (base/json/form.hpp):
//
//   struct PollOption { std::string text; std::uint32_t votes = 0; };
//   CORVALITH_JSON_RECORD(PollOption);          // in the header, same namespace
//
//   CORVALITH_JSON_RECORD_FORM(PollOption, "PollOption",   // in the .cpp
//       json::field("text", &PollOption::text),
//       json::field("votes", &PollOption::votes, json::kDefault));
//
// Enumerations (values 0..n-1 in declaration order) and tagged unions (a
// struct deriving from std::variant of records) work the same way with
// CORVALITH_JSON_ENUM / CORVALITH_JSON_ENUM_FORM and CORVALITH_JSON_UNION /
// CORVALITH_JSON_UNION_FORM.
#pragma once

namespace corvalith::json {

template <class T>
class RecordForm;
template <class E>
struct EnumForm;
template <class U>
class UnionForm;

}  // namespace corvalith::json

#define CORVALITH_JSON_RECORD(T) const ::corvalith::json::RecordForm<T>& json_record(const T*)
#define CORVALITH_JSON_ENUM(T) const ::corvalith::json::EnumForm<T>& json_enum(const T*)
#define CORVALITH_JSON_UNION(T) const ::corvalith::json::UnionForm<T>& json_union(const T*)
