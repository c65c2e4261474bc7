/*
 * Turns a shelf request into a library operation, runs it against the data folder and shapes the
 * answer as JSON. A request goes through library_operation_of, then library_job, which calls
 * run_library_operation in a blocking job, and last through library_answer_json. Both dispatches
 * visit a variant and pick the branch at compile time. A refusal by the library travels inside
 * LibraryAnswer, apart from a failure of the job itself.
 */
#include "engine/jobs/library_job.hpp"

#include <utility>

#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

using Answer = std::variant<json::Value, store::ImportedCollection>;

// Brings the differing result types of the store calls to one LibraryAnswer. A call that returns
// nothing on success, T being void, is answered with JSON null.
template <class T>
LibraryAnswer answer(store::LibraryResult<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  if constexpr (std::is_void_v<T>) {
    return Answer(json::Value());
  } else {
    return Answer(std::move(*r));
  }
}

}  // namespace

// Takes the request by value so that its strings and document can be moved out. `kind` is moved in
// several branches, but only one of them runs per call.
LibraryOperation library_operation_of(std::string kind, studio::ShelfOp request) {
  namespace op = studio::shelf_op;
  return std::visit(
      [&](auto& o) -> LibraryOperation {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, op::List>) {
          return library_op::List{std::move(kind)};
        } else if constexpr (std::is_same_v<O, op::Create>) {
          return library_op::Create{std::move(kind), std::move(o.name), o.copy};
        } else if constexpr (std::is_same_v<O, op::Switch>) {
          return library_op::Select{std::move(kind), std::move(o.id)};
        } else if constexpr (std::is_same_v<O, op::Rename>) {
          return library_op::Rename{std::move(kind), std::move(o.id), std::move(o.name)};
        } else if constexpr (std::is_same_v<O, op::Delete>) {
          return library_op::Delete{std::move(kind), std::move(o.id)};
        } else if constexpr (std::is_same_v<O, op::Export>) {
          return library_op::Read{std::move(kind), std::move(o.id)};
        } else {
          // What is left is an import, which carries no kind, so `kind` is dropped here. An
          // alternative added to ShelfOp would land in this branch too and needs one of its own
          // above.
          return library_op::Import{std::move(o.name), std::move(o.doc)};
        }
      },
      request);
}

std::expected<json::Value, std::string> library_answer_json(LibraryAnswer answer) {
  if (!answer) return std::unexpected(store::to_text(answer.error()));
  // Imported collections are handled first because std::get below throws when the variant holds
  // anything but a json::Value.
  if (auto* imported = std::get_if<store::ImportedCollection>(&*answer)) {
    return json::Value{{"id", imported->id}, {"name", imported->name}, {"previous_id", imported->previous_id}};
  }
  return std::move(std::get<json::Value>(*answer));
}

// `op` is this function's own copy, which lets the import branch move the document into the store
// call; the other branches pass their fields as they are.
LibraryAnswer run_library_operation(const std::filesystem::path& data_folder, LibraryOperation op) {
  const auto& folder = data_folder;
  return std::visit(
      [&](auto& o) -> LibraryAnswer {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, library_op::List>) {
          return answer(store::list_library_entries(folder, o.kind));
        } else if constexpr (std::is_same_v<O, library_op::Create>) {
          return answer(store::create_library_entry(folder, o.kind, o.name, o.copy_current));
        } else if constexpr (std::is_same_v<O, library_op::Select>) {
          return answer(store::set_current_library_entry(folder, o.kind, o.id));
        } else if constexpr (std::is_same_v<O, library_op::Rename>) {
          return answer(store::rename_library_entry(folder, o.kind, o.id, o.name));
        } else if constexpr (std::is_same_v<O, library_op::Delete>) {
          return answer(store::delete_library_entry(folder, o.kind, o.id));
        } else if constexpr (std::is_same_v<O, library_op::Read>) {
          return answer(store::get_library_entry_document(folder, o.kind, o.id));
        } else {
          return answer(store::add_imported_collection(folder, o.name, std::move(o.document)));
        }
      },
      op);
}

async::Task<EngineResult<LibraryAnswer>> library_job(std::filesystem::path data_folder, LibraryOperation op) {
  // The closure is mutable so that `op` can really be moved out; in a const closure the move would
  // copy it, imported document included. It is therefore good for one run only.
  auto job = run_blocking([data_folder = std::move(data_folder), op = std::move(op)]() mutable {
    return run_library_operation(data_folder, std::move(op));
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
