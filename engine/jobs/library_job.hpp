// One operation on the Studio library (the scene collections and profiles of
// studio/library.json) as one blocking job, for the library routes. The job
// only dispatches: each kind is one library operation, whose answer or
// message for the user comes back unchanged.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "store/studio/library_ops.hpp"
#include "studio/host/shelf_op.hpp"

namespace corvalith::engine {

// `kind` is "collections" or "profiles".
namespace library_op {
struct List { std::string kind; };
struct Create { std::string kind; std::string name; bool copy_current = false; };
struct Select { std::string kind; std::string id; };
struct Rename { std::string kind; std::string id; std::string name; };
struct Delete { std::string kind; std::string id; };
struct Read { std::string kind; std::string id; };
struct Import { std::string name; json::Value document; };
}  // namespace library_op

using LibraryOperation = std::variant<library_op::List, library_op::Create, library_op::Select, library_op::Rename,
                                      library_op::Delete, library_op::Read, library_op::Import>;

// A JSON answer (null for a rename or a delete), the imported collection, or
// the library's error.
using LibraryAnswer = std::expected<std::variant<json::Value, store::ImportedCollection>, store::LibraryError>;

// The library files' operation for a shelf request on `kind`.
[[nodiscard]] LibraryOperation library_operation_of(std::string kind, studio::ShelfOp request);

// The answer as the library routes give it: an imported collection as {"id",
// "name", "previous_id"}; a refusal as its text for the user.
[[nodiscard]] std::expected<json::Value, std::string> library_answer_json(LibraryAnswer answer);

// Blocking.
[[nodiscard]] LibraryAnswer run_library_operation(const std::filesystem::path& data_folder, LibraryOperation op);

[[nodiscard]] async::Task<EngineResult<LibraryAnswer>> library_job(std::filesystem::path data_folder,
                                                                   LibraryOperation op);

}  // namespace corvalith::engine
