/*
 * Pins the results of the chat game parsers and formatters: builtin words, dice, quotes, counters
 * and bets. Parsers are fed raw argument text and their result is compared with one variant
 * alternative, so a refusal is a value such as Invalid rather than an exception. Dice formatting
 * takes the random draws as a parameter, which makes the rolled text repeatable here.
 */
#include <gtest/gtest.h>

#include "core/bot/commands/chat_games.hpp"

namespace corvalith::core {
namespace {

TEST(ChatGames, BuiltinWords) {
  EXPECT_EQ(builtin_command_kind("!ROLL"), BuiltinCommand::Dice);
  EXPECT_EQ(builtin_command_kind("!Shoutout"), BuiltinCommand::Shoutout);
  EXPECT_EQ(builtin_command_kind("!decline"), BuiltinCommand::Deny);
  // The whole word has to match; a known command with extra letters is not a builtin.
  EXPECT_EQ(builtin_command_kind("!rolls"), std::nullopt);
}

TEST(ChatGames, Dice) {
  EXPECT_EQ(parse_dice_args(std::nullopt), (DiceRoll{1, 6}));
  EXPECT_EQ(parse_dice_args("  "), (DiceRoll{1, 6}));
  EXPECT_EQ(parse_dice_args("d20"), (DiceRoll{1, 20}));
  EXPECT_EQ(parse_dice_args("20"), (DiceRoll{1, 20}));
  EXPECT_EQ(parse_dice_args(" 2D6 "), (DiceRoll{2, 6}));
  // The list steps just outside each limit (0 and 11 dice, 1 and 1001 sides) and adds broken
  // shapes, plus a count too large for 32 bits. One text answers them all.
  for (std::string_view bad : {"0d6", "11d6", "2d1", "2d1001", "xd6", "2d", "-2d6", "2d6d6", "99999999999d6"}) {
    EXPECT_EQ(to_text(parse_dice_args(bad).error()), "Roll like !roll 2d6 (1 to 10 dice, 2 to 1000 sides).") << bad;
  }
  const std::uint64_t one[] = {3};
  EXPECT_EQ(format_dice_roll(1, 6, one), "rolled a d6: 4");
  // A draw becomes a face as draw % sides + 1: 1 gives 2, 4 gives 5, and 6 wraps round to 1, which
  // sums to 8.
  const std::uint64_t three[] = {1, 4, 6};
  EXPECT_EQ(format_dice_roll(3, 6, three), "rolled 3d6: 2 + 5 + 1 = 8");
  // Zero sides cannot be used as a divisor, so the expected text stops before any result.
  EXPECT_EQ(format_dice_roll(3, 0, three), "rolled a d0");
}

TEST(ChatGames, Quotes) {
  using Q = QuoteRequest;
  EXPECT_EQ(parse_quote_args(std::nullopt), Q(Q::Random{}));
  EXPECT_EQ(parse_quote_args("#12"), Q(Q::Show{12}));
  EXPECT_EQ(parse_quote_args("12 extra words"), Q(Q::Show{12}));
  // Ids start at 1; zero and negative numbers fall back to a random quote instead of an error.
  EXPECT_EQ(parse_quote_args("0"), Q(Q::Random{}));
  EXPECT_EQ(parse_quote_args("-3"), Q(Q::Random{}));
  EXPECT_EQ(parse_quote_args("RANDOM"), Q(Q::Random{}));
  // Nothing is left once the spaces and the surrounding quotes are gone, so there is no quote to
  // add.
  EXPECT_EQ(parse_quote_args("add  \"\"  "), Q(Q::Invalid{}));
  // The control byte is dropped and the outer quotes are removed, while the inner space stays.
  EXPECT_EQ(parse_quote_args("Add \"so\x01 true\" "), Q(Q::Add{"so true"}));
  EXPECT_EQ(parse_quote_args("add " + std::string(400, 'q')), Q(Q::Add{std::string(400, 'q')}));
  EXPECT_EQ(parse_quote_args("add " + std::string(401, 'q')), Q(Q::Invalid{}));
  EXPECT_EQ(parse_quote_args("del #4"), Q(Q::Remove{4}));
  EXPECT_EQ(parse_quote_args("rm zero"), Q(Q::Invalid{}));
  EXPECT_EQ(format_quote(3, "hi", " Ann ", 1'714'521'600'000), "Quote #3: \"hi\" (Ann, 2024-05-01)");
  // One millisecond before the epoch belongs to the previous day, so the date must round down, not
  // towards zero. A blank name leaves the date alone in the brackets.
  EXPECT_EQ(format_quote(1, "x", "", -1), "Quote #1: \"x\" (1969-12-31)");
}

TEST(ChatGames, Counters) {
  using C = CounterOp;
  auto op = [](std::initializer_list<std::string_view> words) {
    return parse_counter_op(std::vector<std::string_view>(words));
  };
  EXPECT_EQ(op({}), C(C::Show{}));
  EXPECT_EQ(op({"+5"}), C(C::Adjust{5}));
  EXPECT_EQ(op({"-5"}), C(C::Adjust{-5}));
  EXPECT_EQ(op({"+"}), C(C::Adjust{1}));
  // The word decides the direction and the number's own sign is ignored: up with -3 adds 3.
  EXPECT_EQ(op({"UP", "-3"}), C(C::Adjust{3}));
  EXPECT_EQ(op({"down", "3"}), C(C::Adjust{-3}));
  EXPECT_EQ(op({"add", "x"}), C(C::Invalid{}));
  EXPECT_EQ(op({"set"}), C(C::Invalid{}));
  EXPECT_EQ(op({"set", "-7"}), C(C::Set{-7}));
  EXPECT_EQ(op({"=12"}), C(C::Set{12}));
  EXPECT_EQ(op({"reset"}), C(C::Reset{}));
  // A bare number without a sign or a word changes nothing; it only shows the counter.
  EXPECT_EQ(op({"5"}), C(C::Show{}));
  EXPECT_EQ(op({"+1000000001"}), C(C::Invalid{}));
  // The run of space, dash and space becomes a single underscore, and the trailing marks leave
  // none behind.
  EXPECT_EQ(counter_key("  Boss - Deaths!! "), "boss_deaths");
  EXPECT_EQ(counter_key("$$$"), "");
  EXPECT_EQ(counter_key(std::string(40, 'a')), std::string(30, 'a'));
  // The filter after the bar is not part of the name, and a placeholder without a name adds no
  // entry.
  EXPECT_EQ(parse_counter_template("{count:deaths} and {count:wins|upper} {count}"),
            (std::vector<std::string>{"deaths", "wins"}));
  EXPECT_EQ(parse_counter_template("{count:x"), std::vector<std::string>{});
}

TEST(ChatGames, Bets) {
  using B = BetResult;
  // The word all is lowered to the table's maximum, whereas a typed number above it is refused, as
  // the 3000 case below shows.
  EXPECT_EQ(parse_bet("all", 5'000, 10, 1'000), B(B::Accepted{1'000}));
  EXPECT_EQ(parse_bet("ALL-IN", 500, 10, 1'000), B(B::Accepted{500}));
  // Fractions round down: 999 / 2 is 499.
  EXPECT_EQ(parse_bet("half", 999, 10, 1'000), B(B::Accepted{499}));
  EXPECT_EQ(parse_bet("50%", 999, 10, 1'000), B(B::Accepted{499}));
  EXPECT_EQ(parse_bet("0%", 999, 10, 1'000), B(B::Invalid{}));
  EXPECT_EQ(parse_bet("101%", 999, 10, 1'000), B(B::Invalid{}));
  EXPECT_EQ(parse_bet("1,000", 5'000, 10, 2'000), B(B::Accepted{1'000}));
  EXPECT_EQ(parse_bet("5", 5'000, 10, 2'000), B(B::BelowMin{10}));
  EXPECT_EQ(parse_bet("3000", 5'000, 10, 2'000), B(B::AboveMax{2'000}));
  // 600 lies within the limits of 10 to 2,000, so it is the balance of 500 that refuses it.
  EXPECT_EQ(parse_bet("600", 500, 10, 2'000), B(B::NotEnough{500}));
  EXPECT_EQ(parse_bet("500", 500, 10, 2'000), B(B::Accepted{500}));
  EXPECT_EQ(parse_bet("-", 500, 10, 2'000), B(B::Invalid{}));
  EXPECT_EQ(parse_bet(std::nullopt, 500, 10, 2'000), B(B::Invalid{}));
  EXPECT_EQ(parse_bet("100%", INT64_MAX, 0, INT64_MAX), B(B::Accepted{INT64_MAX / 100}));
}

}  // namespace
}  // namespace corvalith::core
