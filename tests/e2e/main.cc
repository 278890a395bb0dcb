#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/harness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  brindle::e2e::Target& target = brindle::e2e::CurrentTarget();
  const char* program = std::getenv("BRINDLE_BIN");
  if (!program || !*program) {
    std::fprintf(stderr, "BRINDLE_BIN must name the program under test\n");
    return 2;
  }
  target.program = program;
  if (const char* emulator = std::getenv("BRINDLE_EMULATOR")) target.emulator = emulator;
  std::string name = target.program.substr(target.program.rfind('/') + 1);
  target.windows = name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0;
  target.separator = target.windows ? '\\' : '/';
  target.programName = name;
  return RUN_ALL_TESTS();
}
