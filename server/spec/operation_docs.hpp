// What the API documents say of each route of the route table: its tag, its
// summary and the schemas of its JSON body and reply. Keyed by the route's
// method and template, so the operations are always the routes themselves.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace corvalith::server::spec {

struct OperationDoc {
  std::string_view method;
  std::string_view path;
  std::string_view tag;
  std::string_view summary;
  std::string_view request_schema;   // empty: none named
  std::string_view response_schema;  // empty: none named
};

[[nodiscard]] std::span<const OperationDoc> operation_docs();

// The documented operations: every row of the route table that has a doc, in
// the table's order. The live socket's upgrade is in the AsyncAPI document.
[[nodiscard]] std::vector<OperationDoc> operation_catalogue();

}  // namespace corvalith::server::spec
