/*
 * Drives the bonding state with hand-built datagrams and made-up times, so nothing here waits or
 * opens a socket. The cases cover link selection, window changes from acknowledgements and losses,
 * the bounds on NAK ranges, registration, and the periodic tick. Most expected values follow from
 * the starting window of 20,000, with 1 gained per acknowledged number and 100 lost per logged
 * number in a NAK.
 */
#include "golive/srt/srtla_state.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
// The clock's epoch serves as zero; later moments are offsets from it.
const SrtlaClock::time_point t0{};

// Live links count as heard from at t0, the others as not heard from yet.
SrtlaState two_links(bool live) {
  SrtlaState s;
  s.links.emplace_back("a", t0);
  s.links.emplace_back("b", t0);
  if (live) {
    for (auto& l : s.links) l.last_rcvd = t0;
  }
  return s;
}

// Numbers start at byte 4 in an SRTLA acknowledgement and at byte 16 in the SRT control packets,
// hence the header parameter.
Bytes control(std::uint16_t type, std::vector<std::uint32_t> words, std::size_t header = 4) {
  Bytes d;
  put_u16(d, type);
  while (d.size() < header) d.push_back(0);
  for (auto w : words) put_u32(d, w);
  return d;
}

// For numbers below 0x80000000 the top bit is clear, which is what gets the packet logged.
Bytes data(std::uint32_t seq) {
  Bytes d;
  put_u32(d, seq);
  d.resize(20, 0);
  return d;
}

TEST(SrtlaSelect, TheBestWindowPerPacketInFlightWinsAndTheEarlierOnATie) {
  auto s = two_links(false);
  EXPECT_FALSE(select_srtla_link(s, t0)) << "no live link";
  s = two_links(true);
  EXPECT_EQ(select_srtla_link(s, t0), 0U);
  s.links[0].in_flight = 19;  // 20,000 / 20 = 1,000
  EXPECT_EQ(select_srtla_link(s, t0), 1U);
  // Link 1 now scores 1,000 / 1, level with link 0's 20,000 / 20.
  s.links[1].window = 1000;
  s.links[1].in_flight = 0;
  EXPECT_EQ(select_srtla_link(s, t0), 0U) << "equal scores: the earlier";
  EXPECT_FALSE(select_srtla_link(s, t0 + 4s)) << "four seconds of silence: not live";
}

TEST(SrtlaControl, AcknowledgementsAndLossesMoveTheWindows) {
  auto s = two_links(true);
  // All three go out on link 0, so link 1's log stays empty.
  for (std::uint32_t seq = 1; seq <= 3; ++seq) note_srtla_sent(s, 0, data(seq), t0);
  EXPECT_EQ(s.links[0].in_flight, 3);
  (void)handle_srtla_control(s, 0, control(kSrtlaAck, {2, 99}), t0);
  // Number 2 was in flight and 99 was not, but both add to the windows.
  EXPECT_EQ(s.links[0].in_flight, 2);
  EXPECT_EQ(s.links[0].window, kSrtlaStartWindow + 2) << "one per acknowledged number on every heard link";
  EXPECT_EQ(s.links[1].window, kSrtlaStartWindow + 2);
  s.links[1].last_rcvd.reset();
  (void)handle_srtla_control(s, 0, control(kSrtlaAck, {77}), t0);
  EXPECT_EQ(s.links[1].window, kSrtlaStartWindow + 2) << "a link never heard from gets nothing";

  // 3 is a single loss. The range from 5 to 4 ends before it starts and costs nothing.
  const auto nak = handle_srtla_control(s, 0, control(kSrtNak, {3, 0x80000005, 4}, 16), t0);
  EXPECT_TRUE(nak.pass_on);
  // Three acknowledged numbers so far (2, 99, 77) gave 3, and the one loss took 100.
  EXPECT_EQ(s.links[0].window, kSrtlaStartWindow + 3 - 100);
  EXPECT_EQ(s.links[0].in_flight, 2) << "a loss leaves in_flight";
  const auto ack = handle_srtla_control(s, 0, control(kSrtAck, {3}, 16), t0);
  EXPECT_TRUE(ack.pass_on);
  EXPECT_EQ(s.links[0].in_flight, 0) << "1 is below 3; 3 was cleared by the NAK";
}

TEST(SrtlaControl, NakRangesAreBounded) {
  auto s = two_links(true);
  // Fills the log exactly: 256 numbers from 10 to 5,110, in steps of 20.
  for (std::uint32_t seq = 0; seq < 256; ++seq) note_srtla_sent(s, 0, data(10 + seq * 20), t0);
  (void)handle_srtla_control(s, 0, control(kSrtNak, {0x80000000 | 20, 10}, 16), t0);
  EXPECT_EQ(s.links[0].window, kSrtlaStartWindow) << "a range ending below its start is skipped";
  (void)handle_srtla_control(s, 0, control(kSrtNak, {0x80000000 | 10, 6000}, 16), t0);
  // 10 … 1,034 holds 52 logged numbers (10, 30, … 1,030).
  EXPECT_EQ(s.links[0].window, kSrtlaStartWindow - 52 * 100);

  // One datagram looks at 4,096 numbers at most: four full ranges use them up.
  auto t = two_links(true);
  note_srtla_sent(t, 0, data(10), t0);
  std::vector<std::uint32_t> words;
  // Each range spans 1,024 numbers and none of them is logged, so the windows stay put while the
  // allowance is used up.
  for (std::uint32_t r = 0; r < 4; ++r) words.insert(words.end(), {0x80000000 | (100000 + r * 2000), 100000 + r * 2000 + 1023});
  words.push_back(10);
  (void)handle_srtla_control(t, 0, control(kSrtNak, words, 16), t0);
  EXPECT_EQ(t.links[0].window, kSrtlaStartWindow) << "10 comes after the last number looked at";
  // Without the first range, 3,072 numbers are spent before the final word, leaving room to look
  // at 10.
  words.erase(words.begin(), words.begin() + 2);
  (void)handle_srtla_control(t, 0, control(kSrtNak, words, 16), t0);
  EXPECT_EQ(t.links[0].window, kSrtlaStartWindow - 100);
}

TEST(SrtlaControl, RegistrationIsSwallowedOrAnsweredByTheRules) {
  auto s = two_links(false);
  s.group_id.fill(1);
  const auto reg2 = [](std::size_t length) {
    // The id here is all zeros while the state's is all ones, so even a pending REG1 would not
    // match it.
    Bytes d = build_srtla_reg_packet(kSrtlaReg2, SrtlaGroupId{});
    d.resize(length, 0);
    return d;
  };
  // One byte short or long isn't a registration answer, so it goes on to the SRT socket.
  EXPECT_TRUE(handle_srtla_control(s, 0, reg2(257), t0).pass_on);
  EXPECT_TRUE(handle_srtla_control(s, 0, reg2(259), t0).pass_on);
  const auto stray = handle_srtla_control(s, 0, reg2(258), t0);
  EXPECT_FALSE(stray.pass_on);
  EXPECT_TRUE(stray.sends.empty()) << "no REG1 is pending";

  s = two_links(false);  // the odd-sized ones made link 0 live
  s.group_id.fill(1);

  // Arrives on link 1, so the REG1 must go out there and the answer is expected there as well.
  const auto ngp = handle_srtla_control(s, 1, control(kSrtlaRegNgp, {}), t0);
  ASSERT_EQ(ngp.sends.size(), 1U);
  EXPECT_EQ(ngp.sends[0].link, 1U);
  EXPECT_EQ(be16(ngp.sends[0].datagram, 0), kSrtlaReg1);
  EXPECT_TRUE(handle_srtla_control(s, 1, control(kSrtlaRegNgp, {}), t0).sends.empty()) << "one REG1 at a time";

  SrtlaGroupId answer;
  answer.fill(1);
  // The first half repeats our id and the second half differs, which is the shape of an answer
  // that gets accepted.
  std::fill(answer.begin() + 128, answer.end(), 9);
  const auto taken = handle_srtla_control(s, 1, build_srtla_reg_packet(kSrtlaReg2, answer), t0);
  EXPECT_EQ(s.group_id, answer);
  EXPECT_EQ(taken.sends.size(), 2U) << "every link announces the group";
  EXPECT_FALSE(s.pending);
  // New REG1s are held back for four seconds after the group is accepted.
  EXPECT_EQ(s.next_reg, t0 + 4s);

  auto live = two_links(true);
  EXPECT_TRUE(handle_srtla_control(live, 0, control(kSrtlaRegNgp, {}), t0).sends.empty()) << "a live link ignores NGP";
}

TEST(SrtlaControl, AnyDatagramMarksTheLinkLive) {
  auto s = two_links(false);
  // A single byte is too short to hold a type, yet it still counts as hearing from the link.
  const auto one = handle_srtla_control(s, 1, Bytes{0x42}, t0 + 1s);
  EXPECT_TRUE(one.pass_on);
  EXPECT_TRUE(s.links[1].live(t0 + 1s));
  note_srtla_send_failed(s, 1);
  EXPECT_FALSE(s.links[1].live(t0 + 1s));
  EXPECT_EQ(s.links[1].window, kSrtlaStartWindow) << "a failed send keeps the window";
}

TEST(SrtlaTick, KeepalivesResetsAndRegistration) {
  auto s = two_links(false);
  EXPECT_TRUE(srtla_tick(s, t0 + 500ms).sends.empty()) << "silent links wait a second";
  // Both links are unheard and a full second has passed since last_sent, so each announces the
  // group.
  auto r = srtla_tick(s, t0 + 1s);
  ASSERT_EQ(r.sends.size(), 2U);
  EXPECT_EQ(be16(r.sends[0].datagram, 0), kSrtlaReg2);
  s.links[0].last_rcvd = t0 + 1s;
  // Link a last sent at 1 s, so it is due a keepalive; link b, still unheard, repeats its REG2 in
  // the same tick.
  r = srtla_tick(s, t0 + 2s);
  ASSERT_FALSE(r.sends.empty());
  EXPECT_EQ(r.sends[0].datagram, (Bytes{0x90, 0x00})) << "a live link idle for a second gets a keepalive";
  // Link a was last heard at 1 s, five seconds ago, which is past the limit of four.
  r = srtla_tick(s, t0 + 6s);
  ASSERT_EQ(r.went_quiet, std::vector<std::string>{"a"});
  EXPECT_EQ(s.links[0].window, 1000);
  s.links[0].last_rcvd = t0 + 6s;
  EXPECT_EQ(s.links[0].window / (s.links[0].in_flight + 1), 1000) << "a reset link starts at 1,000";
  const auto stats = srtla_link_stats(s, t0 + 6s);
  // The count stays 0 because keepalives and registrations aren't added to it; 1 is the window of
  // 1,000 in whole packets.
  EXPECT_EQ(stats[0], (LinkStat{"a", 0, 1, true}));
}

}  // namespace
}  // namespace corvalith::golive
