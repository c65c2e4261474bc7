#include "apps/desktop/start/log_files.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "base/testing/open_descriptors.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using store::testing::TempFolder;

TEST(LogFiles, TheFileRollsOverBeforeALineWouldTakeItPastTheLimit) {
  TempFolder dir;
  const auto log = dir.path() / "corvalith.log";
  const auto old = dir.path() / "corvalith.1.log";
  {
    std::ofstream(old) << "oldest\n";
    CappedLogFile file(log, old, 100);
    file.write(std::string(59, 'a') + "\n");
    file.write(std::string(39, 'b') + "\n");  // exactly 100 bytes: stays
    file.write("c\n");
    file.flush();
    // Opened close-on-exec, also again after the roll-over: a child never holds it.
    std::size_t found = 0;
    for (const auto& d : base::testing::open_descriptors()) {
      if (d.target != log.string()) continue;
      ++found;
      EXPECT_TRUE(d.close_on_exec);
    }
    EXPECT_EQ(found, 1u);
  }
  EXPECT_EQ(store::testing::read_all(old), std::string(59, 'a') + "\n" + std::string(39, 'b') + "\n");
  EXPECT_EQ(store::testing::read_all(log), "c\n");
  // A file at the limit when the writer opens is moved aside at once.
  std::ofstream(log, std::ios::trunc) << std::string(100, 'x');
  { CappedLogFile file(log, old, 100); }
  EXPECT_EQ(store::testing::read_all(old), std::string(100, 'x'));
  EXPECT_EQ(store::testing::read_all(log), "");
}

TEST(LogFiles, FlushWaitsForTheWriterButNeverPastItsLimit) {
  // A queue nobody drains, filled up: the flush gives up.
  auto stuck = std::make_shared<LogQueue>(2);
  ASSERT_EQ(stuck->try_put(std::string("a")), LogQueue::Put::Accepted);
  ASSERT_EQ(stuck->try_put(std::string("b")), LogQueue::Put::Accepted);
  EXPECT_EQ(stuck->try_put(std::string("c")), LogQueue::Put::Full);
  const auto t0 = std::chrono::steady_clock::now();
  flush_log(stuck, std::chrono::milliseconds(150));
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::milliseconds(1500));

  // A slow writer: the flush returns only after every earlier line is written.
  auto queue = std::make_shared<LogQueue>();
  std::vector<std::string> written;
  std::thread writer([&] {
    LogMessage m;
    while (queue->take(m)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (auto* line = std::get_if<std::string>(&m)) {
        written.push_back(*line);
      } else {
        std::get<LogFlush>(m).ack->set_value();
      }
    }
  });
  for (int i = 0; i < 10; ++i) ASSERT_EQ(queue->try_put(std::to_string(i)), LogQueue::Put::Accepted);
  flush_log(queue);
  EXPECT_EQ(written.size(), 10U);
  queue->close();
  writer.join();
  flush_log(queue);  // a closed queue: back at once
}

}  // namespace
}  // namespace corvalith::desktop
