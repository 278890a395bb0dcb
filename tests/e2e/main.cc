#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "counting/scan.h"
#include "e2e/harness.h"

namespace {

// The suite runs once per line scan, BRINDLE_SCAN naming it (the program
// under test reads it too); a scan this processor lacks skips every case.
class ScanOfTheRun : public testing::Environment {
 public:
  explicit ScanOfTheRun(brindle::ScanKind scan) : scan_(scan) {}
  void SetUp() override {
    if (!brindle::ScanAvailable(scan_)) {
      GTEST_SKIP() << "no " << brindle::ScanName(scan_) << " scan here";
    }
  }

 private:
  brindle::ScanKind scan_;
};

}  // namespace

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
  if (const char* scan = std::getenv("BRINDLE_SCAN"); scan && *scan) {
    std::optional<brindle::ScanKind> kind = brindle::ScanNamed(scan);
    if (!kind) {
      std::fprintf(stderr, "BRINDLE_SCAN=%s names no line scan\n", scan);
      return 2;
    }
    // A program run through an emulator runs on another processor, and
    // refuses a scan that one lacks itself.
    if (target.emulator.empty()) testing::AddGlobalTestEnvironment(new ScanOfTheRun(*kind));
  }
  return RUN_ALL_TESTS();
}
