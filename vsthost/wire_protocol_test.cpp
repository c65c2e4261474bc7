/*
 * Checks the payload encoders and decoders on plain byte vectors, then runs the reader and the
 * writer on threads of their own over real pipes. In the pipe tests the test body holds the far
 * end: it writes raw frames and takes messages from the queue, or queues messages and reads the
 * frames back. Closing a descriptor or dropping a sending end is what lets each thread finish, so
 * it has to come before the join.
 */
#include "vsthost/wire_protocol.hpp"

#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

namespace corvalith::vsthost {
namespace {

std::vector<std::uint8_t> bytes(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

TEST(WireProtocol, AudioRepliesDecodeOnlyWhenTheirLengthLeavesFourAfterEights) {
  struct Case {
    std::size_t length;
    bool valid;
    std::size_t per_channel;
  };
  // A valid length is 4 bytes plus 8 for each pair of samples: 12 gives one sample per channel and
  // 20 gives two, while 8 and 16 leave half a pair over.
  const Case cases[] = {{0, false, 0}, {3, false, 0},  {4, true, 0},   {8, false, 0},
                        {12, true, 1}, {13, false, 0}, {16, false, 0}, {20, true, 2}};
  for (const Case& c : cases) {
    const std::optional<AudioBlock> b = decode_audio_block(bytes(c.length));
    EXPECT_EQ(b.has_value(), c.valid) << c.length;
    if (b) {
      EXPECT_EQ(b->left.size(), c.per_channel);
    }
  }
  // These values are exact in binary, so the round trip can be compared with plain equality, and
  // the channels differ so that a swap would show.
  const std::vector<float> l = {1.5F, -2};
  const std::vector<float> r = {0.25F, 8};
  const std::optional<AudioBlock> back = decode_audio_block(encode_audio_block(77, l, r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sequence, 77U);
  EXPECT_EQ(back->left, l);
  EXPECT_EQ(back->right, r);
}

TEST(WireProtocol, StatesNeedTheirFirstPartsLengthAndSplitAfterIt) {
  EXPECT_FALSE(decode_vst_state(bytes(3)));
  EXPECT_EQ(decode_vst_state(bytes(4)), (VstState{{}, {}}));
  // The length says one byte, but none follows it.
  EXPECT_FALSE(decode_vst_state(std::vector<std::uint8_t>{1, 0, 0, 0}));
  // The leading 2 gives the first part 10 and 11; the second part has no length of its own and
  // takes whatever is left.
  const std::vector<std::uint8_t> ten = {2, 0, 0, 0, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(decode_vst_state(ten), (VstState{{10, 11}, {12, 13, 14, 15}}));
  EXPECT_EQ(encode_vst_state({}, {}), bytes(4));
}

TEST(WireProtocol, PayloadTextReplacesInvalidSequences) {
  // 0xFF can't start a sequence, and 0xE2 0x82 is a three-byte sequence cut short by 'c'. The cut
  // pair becomes a single U+FFFD, and the 'c' is kept.
  const std::vector<std::uint8_t> p = {'a', 0xFF, 'b', 0xE2, 0x82, 'c'};
  // The literal is split because a hex escape would otherwise take the following 'b' or 'c' as
  // another of its digits.
  EXPECT_EQ(text_of_payload(p), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
}

// A reader thread over a pipe we write into.
struct ReaderRig {
  ReaderRig() {
    EXPECT_EQ(::pipe(fds), 0);
    replies = std::make_shared<MessageQueue>(0);
    // The sending end exists before the thread runs, as the helper link makes it.
    reader = std::thread([end = std::make_shared<QueueSenderEnd>(replies), fd = fds[0]] {
      // The captured pointer is const here but what it points to isn't, so the end can still be
      // moved out.
      run_helper_reader(std::move(*end), fd);
    });
  }
  ~ReaderRig() {
    // Closing the writing end gives the reader its end of input; joining first could wait for
    // ever. The reader closes the other end itself.
    if (fds[1] >= 0) ::close(fds[1]);
    reader.join();
  }
  int fds[2] = {-1, -1};
  std::shared_ptr<MessageQueue> replies;
  std::thread reader;
};

TEST(WireProtocol, TheReaderQueuesFramesOfAnyKindUpTo64MiBAndEndsOnALargerOne) {
  ReaderRig rig;
  // A pipe holds far less than 64 MiB, so the large write blocks until the reader drains it; a
  // separate thread leaves the test free to take frames.
  std::thread writer([fd = rig.fds[1]] {
    (void)write_frame(fd, 200, std::vector<std::uint8_t>{1, 2});
    (void)write_frame(fd, kind::Audio, std::vector<std::uint8_t>(kMostReplyBytes, 7));
    // Little-endian 0x04000001, one more than kMostReplyBytes. The header alone is sent, since the
    // length is enough to end the reader.
    const std::uint8_t too_big[5] = {1, 0x01, 0x00, 0x00, 0x04};  // 67,108,865 bytes
    (void)::write(fd, too_big, 5);
  });
  QueueReceiverEnd rx(rig.replies);
  // One deadline is shared by all the takes, so a stuck reader fails the test instead of hanging
  // it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<Message> a = rx.queue().take_until(until);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, 200);
  std::optional<Message> b = rx.queue().take_until(until);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->payload.size(), kMostReplyBytes);
  EXPECT_FALSE(rx.queue().take_until(until));
  // An empty take could also mean that the time ran out; this tells the two apart.
  EXPECT_TRUE(rx.queue().closed_and_drained());
  writer.join();
}

TEST(WireProtocol, ClosingTheOutgoingQueueWritesWhatWasQueuedAndThenClosesTheHelpersInput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto out = std::make_shared<MessageQueue>(4);
  // The sending end exists before the writer runs: a queue with no sender reads as closed.
  auto tx = std::make_optional<QueueSenderEnd>(out);
  std::thread writer([q = out, fd = fds[1]] { run_helper_writer(QueueReceiverEnd(q), fd); });
  {
    EXPECT_EQ(tx->queue().put(Message{kind::GetState, {}}), PutResult::Queued);
    EXPECT_EQ(tx->queue().put(Message{kind::ShowEditor, {9}}), PutResult::Queued);
    // Drops the only sending end, which closes the queue while the writer may still have both
    // messages to write.
    tx.reset();
  }
  FrameReader in(fds[0]);
  EXPECT_EQ(in.next()->kind, kind::GetState);
  EXPECT_EQ(in.next()->payload, std::vector<std::uint8_t>{9});
  EXPECT_FALSE(in.next());  // end of input
  writer.join();
  ::close(fds[0]);
}

}  // namespace
}  // namespace corvalith::vsthost
