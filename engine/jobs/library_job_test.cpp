/*
 * Runs library jobs on a small runtime over a temporary folder and compares the texts they answer
 * with. It covers refusals for a wrong kind, an unknown id, a duplicate name and the deletion of
 * an entry in use.
 */
#include "engine/jobs/library_job.hpp"

#include <gtest/gtest.h>

#include "store/durable/save_worker.hpp"
#include "store/testing/temp_folder.hpp"
#include "base/async/runtime.hpp"

namespace corvalith::engine {
namespace {

class LibraryJob : public ::testing::Test {
 protected:
  // Blocks until the job is done. A failure of block_on itself becomes an internal EngineError, so
  // the tests have one error type to look at.
  EngineResult<LibraryAnswer> run(LibraryOperation op) {
    auto out = async::block_on(runtime_.executor(), library_job(dir_.path(), std::move(op)));
    if (!out) return std::unexpected(EngineError::internal(out.error()));
    return std::move(*out);
  }
  // The library is saved by the process's save worker: let it finish before the folder goes.
  void TearDown() override { EXPECT_TRUE(store::wait_for_saves(std::chrono::seconds(10))); }
  // Members are destroyed in reverse order, so the runtime goes first and the folder after it.
  store::testing::TempFolder dir_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
};

TEST_F(LibraryJob, LibraryOperationsAnswerTheLibrarysOwnMessages) {
  // An empty text means success; the "job failed: " prefix keeps a job's failure from passing for
  // a library message.
  auto message = [&](LibraryOperation op) -> std::string {
    auto answer = run(std::move(op));
    if (!answer) return "job failed: " + to_text(answer.error());
    return answer->has_value() ? "" : to_text(answer->error());
  };
  EXPECT_EQ(message(library_op::List{"scenes"}), "kind: collections or profiles.");
  EXPECT_EQ(message(library_op::Read{"collections", "nope"}), "There's no scene collection with the id \"nope\".");
  ASSERT_EQ(message(library_op::Create{"profiles", "Stream", false}), "");
  EXPECT_EQ(message(library_op::Create{"profiles", "Stream", false}), "There's already a profile called \"Stream\".");

  // A fresh library already lists one collection, and it is the current one. Its id and name are
  // read from the list, as the test doesn't choose them.
  auto listed = run(library_op::List{"collections"});
  ASSERT_TRUE(listed && *listed);
  const auto& list = std::get<json::Value>(**listed);
  ASSERT_EQ(list.at("list").size(), 1u);
  const std::string id = list.at("list")[0].at("id").get<std::string>();
  const std::string name = list.at("list")[0].at("name").get<std::string>();
  EXPECT_EQ(message(library_op::Delete{"collections", id}), "\"" + name + "\" is in use now.");
}

}  // namespace
}  // namespace corvalith::engine
