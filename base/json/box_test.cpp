/*
 * Parses, writes, copies and compares a record that holds a Box of its own type.
 */
#include "base/json/box.hpp"

#include <gtest/gtest.h>

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::json {
namespace {

struct Node {
  std::string name;
  Box<Node> child;
  bool operator==(const Node&) const = default;
};
CORVALITH_JSON_RECORD(Node);
CORVALITH_JSON_RECORD_FORM(Node, "Node", field("name", &Node::name),
                           field("child", &Node::child, kDefault | kSkipEmpty))

TEST(JsonBox, NestsReadsAndWritesLikeAnOptional) {
  // The inner null reads as an empty box, which kSkipEmpty then leaves out, so the text written
  // back is shorter.
  auto n = from_text<Node>(R"({"name":"a","child":{"name":"b","child":null}})");
  ASSERT_TRUE(n) << n.error().message;
  ASSERT_TRUE(n->child);
  EXPECT_EQ(n->child->name, "b");
  EXPECT_FALSE(n->child->child);
  EXPECT_EQ(to_text(*n), R"({"name":"a","child":{"name":"b"}})");
  Node copy = *n;
  EXPECT_EQ(copy, *n);
  copy.child->name = "c";
  EXPECT_EQ(n->child->name, "b");  // a deep copy
  EXPECT_FALSE(copy == *n);
  // The inner record's error fails the whole read.
  EXPECT_FALSE(from_text<Node>(R"({"name":"a","child":3})"));
}

}  // namespace
}  // namespace corvalith::json
