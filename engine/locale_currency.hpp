// The currency money amounts default to, from the user's locale: the region of a
// tag such as "de-DE" or "pt_BR.UTF-8" picks it, and "USD" stands for every
// region not listed and for a tag without one.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::engine {

[[nodiscard]] std::string_view currency_for_locale(std::string_view tag);

// The first of the user's preferred interface languages as this system names it
// (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG); empty when none is set.
[[nodiscard]] std::string preferred_ui_language();

}  // namespace corvalith::engine
