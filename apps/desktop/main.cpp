/*
 * Prints the program's name and version, then returns 0.
 */
#include <cstdio>

#include "base/version.hpp"

int main() {
  const auto v = corvalith::base::version();
  std::printf("Corvalith %.*s\n", static_cast<int>(v.size()), v.data());
  return 0;
}
