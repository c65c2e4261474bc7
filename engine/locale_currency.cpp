/*
 * Finds the region in a locale tag and looks up its currency in a fixed table, and reads the
 * user's language from the environment. The two fit together: a value such as "pt_BR.UTF-8" is
 * handed back whole, and the currency lookup cuts it down itself. The currency views point at
 * string literals, so they outlive the tag.
 */
#include "engine/locale_currency.hpp"

#include <cstdlib>
#include <utility>

#include "base/text/ascii.hpp"

namespace corvalith::engine {

namespace {

// Codes are in upper case because the lookup raises the tag's letters before it compares; a
// lower-case entry would never match.
constexpr std::pair<std::string_view, std::string_view> kRegions[] = {
    {"AT", "EUR"}, {"BE", "EUR"}, {"CY", "EUR"}, {"DE", "EUR"}, {"EE", "EUR"}, {"ES", "EUR"}, {"FI", "EUR"},
    {"FR", "EUR"}, {"GR", "EUR"}, {"HR", "EUR"}, {"IE", "EUR"}, {"IT", "EUR"}, {"LT", "EUR"}, {"LU", "EUR"},
    {"LV", "EUR"}, {"MT", "EUR"}, {"NL", "EUR"}, {"PT", "EUR"}, {"SI", "EUR"}, {"SK", "EUR"}, {"GB", "GBP"},
    {"AU", "AUD"}, {"CA", "CAD"}, {"NZ", "NZD"}, {"JP", "JPY"}, {"KR", "KRW"}, {"IN", "INR"}, {"BR", "BRL"},
    {"MX", "MXN"}, {"CH", "CHF"}, {"DK", "DKK"}, {"NO", "NOK"}, {"SE", "SEK"}, {"PL", "PLN"}, {"TR", "TRY"},
    {"ZA", "ZAR"}, {"AE", "AED"}, {"SG", "SGD"}, {"PH", "PHP"}, {"ID", "IDR"}, {"PK", "PKR"}, {"BD", "BDT"},
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view currency_for_locale(std::string_view tag) {
  // Drops the encoding and the modifier first: "de_DE.UTF-8" becomes "de_DE", where the last part
  // would otherwise read "DE.UTF". "de@euro" becomes "de", which has no region and gives "USD".
  tag = tag.substr(0, tag.find_first_of(".@"));
  std::size_t sep = tag.find_first_of("_-");
  while (sep != std::string_view::npos) {
    std::size_t start = sep + 1;
    std::size_t end = tag.find_first_of("_-", start);
    std::string_view part = tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Only a part of two letters is a region, so a script is passed over: "de-Latn-CH" skips
    // "Latn" and finds "CH", giving "CHF".
    if (part.size() == 2 && base::is_ascii_letter(part[0]) && base::is_ascii_letter(part[1])) {
      const char region[2] = {upper(part[0]), upper(part[1])};
      for (const auto& [code, currency] : kRegions) {
        if (code == std::string_view(region, 2)) return currency;
      }
      // The first region decides even when it isn't listed; later parts aren't tried.
      return "USD";
    }
    sep = end;
  }
  return "USD";
}

std::string preferred_ui_language() {
  // LANGUAGE holds a list split by colons, so "de:en" gives "de". A variable that is set but empty
  // counts as unset, here and below.
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string_view all(list);
    return std::string(all.substr(0, all.find(':')));
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(name); v && *v) return v;
  }
  return {};
}

}  // namespace corvalith::engine
