#include <cstdio>

#include "apps/desktop/crash_hook.hpp"
#include "base/version.hpp"

int main() {
  corvalith::desktop::install_crash_hook();
  const auto v = corvalith::base::version();
  std::printf("Corvalith %.*s\n", static_cast<int>(v.size()), v.data());
  return 0;
}
