#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/harness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  brindle::e2e::Target& target = brindle::e2e::CurrentTarget();
  // The program this suite was built with, unless BRINDLE_BIN names another.
  const char* program = std::getenv("BRINDLE_BIN");
  target.program = program && *program ? program : BRINDLE_DEFAULT_BIN;
  if (const char* emulator = std::getenv("BRINDLE_EMULATOR")) target.emulator = emulator;
  std::string name = target.program.substr(target.program.rfind('/') + 1);
  target.windows = name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0;
  target.separator = target.windows ? '\\' : '/';
  target.programName = name;
  return RUN_ALL_TESTS();
}
