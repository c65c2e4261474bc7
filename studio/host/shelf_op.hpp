// One request on a shelf of the Studio library (the scene collections or the
// profiles), as the engine hands it to the Studio host or runs it on the
// library files itself.
#pragma once

#include <string>
#include <variant>

#include "base/json/value.hpp"

namespace corvalith::studio {

namespace shelf_op {
struct List {};
struct Create { std::string name; bool copy = false; };  // copy: start as a copy of the current entry
struct Switch { std::string id; };
struct Rename { std::string id; std::string name; };
struct Delete { std::string id; };
struct Export { std::string id; };
struct Import { std::string name; json::Value doc; };  // a scene collection document
}  // namespace shelf_op

using ShelfOp = std::variant<shelf_op::List, shelf_op::Create, shelf_op::Switch, shelf_op::Rename, shelf_op::Delete,
                             shelf_op::Export, shelf_op::Import>;

// Only List and Export leave the library as it was.
[[nodiscard]] inline bool shelf_op_reads_only(const ShelfOp& op) {
  return std::holds_alternative<shelf_op::List>(op) || std::holds_alternative<shelf_op::Export>(op);
}
// Afterwards another entry is current. A new entry joins the list beside the
// current one, so Create doesn't switch.
[[nodiscard]] inline bool shelf_op_switches(const ShelfOp& op) {
  return std::holds_alternative<shelf_op::Switch>(op) || std::holds_alternative<shelf_op::Import>(op);
}
// Rename and Delete name an entry that may be the current one.
[[nodiscard]] inline bool shelf_op_names_entry(const ShelfOp& op) {
  return std::holds_alternative<shelf_op::Rename>(op) || std::holds_alternative<shelf_op::Delete>(op);
}

}  // namespace corvalith::studio
