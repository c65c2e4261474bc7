/*
 * Joins the three description tables once, on first use, and picks from them by the route table. A
 * route without a doc is skipped, a doc without a route drops out, and the route table sets the
 * order.
 */
#include "server/spec/operation_docs.hpp"

#include <map>
#include <utility>
#include <vector>

#include "server/routes/api_routes.hpp"
#include "server/spec/operation_doc_tables.hpp"

namespace corvalith::server::spec {

std::span<const OperationDoc> operation_docs() {
  static const std::vector<OperationDoc> all = [] {
    std::vector<OperationDoc> docs;
    for (auto part : {program_operation_docs(), audience_operation_docs(), studio_operation_docs()}) {
      docs.insert(docs.end(), part.begin(), part.end());
    }
    return docs;
  }();
  return all;
}

std::vector<OperationDoc> operation_catalogue() {
  std::map<std::pair<std::string_view, std::string_view>, const OperationDoc*> by_route;
  // emplace keeps the first doc when two share a method and path. The stored pointers stay valid
  // because the joined vector is static and const.
  for (const OperationDoc& d : operation_docs()) by_route.emplace(std::pair(d.method, d.path), &d);
  std::vector<OperationDoc> out;
  for (const ApiRoute& r : api_route_table()) {
    if (auto it = by_route.find({r.method, r.path}); it != by_route.end()) out.push_back(*it->second);
  }
  return out;
}

}  // namespace corvalith::server::spec
