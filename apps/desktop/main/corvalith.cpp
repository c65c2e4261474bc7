/*
 * Passes the command-line arguments, without the program name, to run_desktop and returns its
 * result.
 */
#include <string>
#include <vector>

#include "apps/desktop/start/desktop_run.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return corvalith::desktop::run_desktop(args);
}
