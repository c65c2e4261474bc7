// Truncated SHA-256 digests of many short texts at once. The blocked-content
// check hashes a hundred or more short pieces of every chat line; hashing
// them side by side in vector lanes keeps that cheap.
#pragma once

#include <span>
#include <string_view>

#include "core/chat/term_lists.hpp"

namespace corvalith::core {

// out[i] = sha256_128(inputs[i]); `out` has room for every input.
void sha256_128_many(std::span<const std::string_view> inputs, std::span<TermDigest> out);

}  // namespace corvalith::core
