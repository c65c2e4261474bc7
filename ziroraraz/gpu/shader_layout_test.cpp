// The uniform blocks of the built-in shaders, read back out of their SPIR-V, laid
// out byte for byte as the C++ side writes them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ziroraraz/gpu/shader_table.hpp"

namespace corvalith::ziroraraz {
namespace {

// One uniform block, with each member's byte offset under the member's name.
struct Block {
  std::string name;
  std::map<std::string, std::uint32_t> offsets;
};

// SPIR-V packs a string four characters to a word, lowest byte first, ended by a zero byte:
// 0x00767559 reads as Yuv.
std::string literal(std::span<const std::uint32_t> words) {
  std::string s;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) {
      const char ch = static_cast<char>((w >> (8 * i)) & 0xFF);
      if (ch == 0) return s;
      s.push_back(ch);
    }
  }
  return s;
}

// Every Block-decorated struct of a module with its members' offsets.
std::map<std::string, Block> blocks_of(std::span<const std::uint32_t> spirv) {
  constexpr std::uint32_t kOpName = 5, kOpMemberName = 6, kOpDecorate = 71, kOpMemberDecorate = 72;
  constexpr std::uint32_t kBlock = 2, kOffset = 35;
  // Names, member names and decorations come as separate instructions tied together by ids, so
  // they are gathered by id first and joined after the loop.
  std::map<std::uint32_t, std::string> names;
  std::map<std::uint32_t, std::map<std::uint32_t, std::string>> member_names;
  std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> offsets;
  std::vector<std::uint32_t> block_ids;
  // The first five words are the module's header; instructions follow it.
  for (std::size_t i = 5; i < spirv.size();) {
    // An instruction's first word holds its length in words, itself included, above its opcode.
    // 0x00050048 is 5 words of opcode 72, which leaves four arguments: struct, member, decoration
    // and offset.
    const std::uint32_t count = spirv[i] >> 16, op = spirv[i] & 0xFFFF;
    const auto args = spirv.subspan(i + 1, count - 1);
    if (op == kOpName) names[args[0]] = literal(args.subspan(1));
    if (op == kOpMemberName) member_names[args[0]][args[1]] = literal(args.subspan(2));
    if (op == kOpDecorate && args[1] == kBlock) block_ids.push_back(args[0]);
    if (op == kOpMemberDecorate && args[2] == kOffset) offsets[args[0]][args[1]] = args[3];
    i += count;
  }
  std::map<std::string, Block> out;
  for (std::uint32_t id : block_ids) {
    Block b{names[id], {}};
    for (auto [member, offset] : offsets[id]) b.offsets[member_names[id][member]] = offset;
    // Blocks are keyed by name, so of two with the same name the later one stays.
    out[b.name] = b;
  }
  return out;
}

// Compares each listed block with the module's own decorations in both directions: every expected
// member must exist at its offset, and the counts must agree.
TEST(ShaderLayout, UniformBlocksHaveTheByteLayoutTheCompositorWrites) {
  struct Case {
    std::string_view module, entry, block;
    std::map<std::string, std::uint32_t> offsets;
    std::uint32_t end_of_last;  // the block's size: the last member's offset plus its size
    std::string last;
  };
  const Case cases[] = {
      {"draw", "fs_default", "Item",
       {{"canvas", 0}, {"straight", 8}, {"opacity", 12}, {"base_dimension", 16}, {"base_dimension_i", 24}},
       32, "base_dimension_i"},
      {"draw", "cs_nv12", "Conv",
       {{"y", 0}, {"u", 16}, {"v", 32}, {"width_i", 48}, {"_pad", 52}, {"uv_size", 56}}, 64, "uv_size"},
      {"transition", "fs_luma", "T",
       {{"t", 0}, {"softness", 4}, {"invert", 8}, {"_pad", 12}, {"a_dir", 16}, {"b_dir", 24}, {"color", 32}},
       48, "color"},
      {"effects", "fs_lut", "F",
       {{"size", 0}, {"out_size", 8}, {"pad", 16}, {"p0", 20}, {"p1", 24}, {"p2", 28}, {"p3", 32},
        {"p4", 36}, {"p5", 40}, {"_pad", 44}, {"color", 48}, {"q", 64}, {"r", 80}, {"m", 96}},
       160, "m"},
      {"yuv", "fs_rgb", "Yuv", {{"r", 0}, {"g", 16}, {"b", 32}}, 48, "b"},
  };
  // SPIR-V decorates offsets but not sizes, so the byte size of each case's last member is given
  // here. A new case ending in another member needs an entry, or at() throws.
  const std::map<std::string, std::uint32_t> sizes{{"base_dimension_i", 8}, {"uv_size", 8},
                                                   {"color", 16}, {"m", 64}, {"b", 16}};
  for (const auto& c : cases) {
    auto spirv = shader_spirv(c.module, c.entry);
    ASSERT_FALSE(spirv.empty()) << c.module << " " << c.entry;
    auto blocks = blocks_of(spirv);
    ASSERT_TRUE(blocks.contains(std::string(c.block))) << c.block;
    const Block& b = blocks[std::string(c.block)];
    for (const auto& [name, offset] : c.offsets) {
      ASSERT_TRUE(b.offsets.contains(name)) << c.block << "." << name;
      EXPECT_EQ(b.offsets.at(name), offset) << c.block << "." << name;
    }
    // Catches a member added to the shader but not to the table, which the loop above can't
    // notice.
    EXPECT_EQ(b.offsets.size(), c.offsets.size()) << c.block;
    // Checks the block's end: for Item, base_dimension_i at 24 plus its 8 bytes gives 32.
    EXPECT_EQ(b.offsets.at(c.last) + sizes.at(c.last), c.end_of_last) << c.block;
  }
}

// Checks presence only: shader_spirv answers an unknown entry with an empty span, so a misspelt or
// dropped entry point fails here by name.
TEST(ShaderLayout, EveryEntryPointIsBuiltIn) {
  for (std::string_view e : {"fs_rounded", "fs_border", "fs_shadow", "fs_shadow_half", "fs_shadow_blur",
                             "fs_shadow_over", "fs_shape", "fs_blur_area", "fs_half", "fs_blur_over",
                             "fs_look", "fs_chroma_key", "fs_color_correction", "fs_color_key",
                             "fs_luma_key", "fs_sharpen", "fs_crop", "fs_mask", "fs_cutout", "fs_lut",
                             "fs_scroll", "fs_adjust"}) {
    EXPECT_FALSE(shader_spirv("effects", e).empty()) << e;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
