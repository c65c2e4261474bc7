// Why a pack is refused, with the texts the user reads. Through StoreError a
// refusal shows its own text with nothing in front.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <variant>

#include "store/db/store_error.hpp"

namespace corvalith::store {

struct PackError {
  struct NotAPack {};
  struct Damaged { std::string text; };
  struct TooNew { std::uint32_t version = 0; };
  struct TooBig { std::string text; };
  struct UnsafeName { std::string name; };
  std::variant<NotAPack, Damaged, TooNew, TooBig, UnsafeName> value;
};

std::string fmt_pack_error(const PackError& e);
StoreError pack_store_error(const PackError& e);

PackError pack_damaged_from_zip(std::string reader_text);
PackError pack_damaged_from_io(const std::error_code& ec);

}  // namespace corvalith::store
