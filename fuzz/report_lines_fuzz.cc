// The libFuzzer target over the report's lines and their kinds: whatever the
// bytes and however they arrive (the first byte picks the size of the
// reads), the lines are the same, each kind fits its text, and a stop names
// a line within the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_lines.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Taken {
  std::vector<std::string> Texts;
  std::vector<brindle::report::LineKind> Kinds;
  brindle::report::StopPlace Stop;
  bool Cut = false;
};

Taken TakeAll(std::string_view text, size_t block) {
  using namespace brindle::report;
  TextSource source(text, block);
  ReportLines lines(source);
  Taken taken;
  if (lines.Start()) {
    Line line;
    Line peeked;
    while (lines.Next(line)) {
      Check(line.Text.find('\n') == std::string_view::npos);
      Check((line.Kind == LineKind::Empty) == line.Text.empty());
      Check(line.Kind != LineKind::SummaryRow || line.FollowedByEmpty);
      Check(!line.FollowedByEmpty || line.HasFollowing);
      const std::string text(line.Text);
      if (lines.Peek(peeked)) {
        Check(line.HasFollowing && peeked.Number == line.Number + 1);
        Check(peeked.Text.empty() == line.FollowedByEmpty);
      }
      Check(text == line.Text);  // a peek leaves the current line as it was
      taken.Texts.push_back(text);
      taken.Kinds.push_back(line.Kind);
    }
  }
  taken.Stop = lines.Stopped();
  taken.Cut = lines.Cut();
  return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brindle::report;
  if (size == 0) return 0;
  const size_t block = data[0] % 16 + 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Taken whole = TakeAll(text, SIZE_MAX);
  const Taken blocks = TakeAll(text, block);
  if (whole.Stop.Why != Stop::None) {
    Check(whole.Stop.Line >= 1);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    Check(whole.Stop.Line <= lines + 1);
  }
  // Binary data may be refused as not a report when its first line comes
  // whole before the NUL byte: the rest must agree.
  if (text.find('\0') == std::string_view::npos) {
    Check(whole.Texts == blocks.Texts && whole.Kinds == blocks.Kinds);
    Check(whole.Stop.Why == blocks.Stop.Why && whole.Stop.Line == blocks.Stop.Line);
    Check(whole.Cut == blocks.Cut);
  }
  return 0;
}
