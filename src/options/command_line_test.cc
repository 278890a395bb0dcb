/*
 * Checks the two command-line helpers against tables of inputs and exact results, running each row
 * under a trace that names its input.
 */
#include "options/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace brindle {
namespace {

using Strings = std::vector<std::string>;

TEST(GetKeyValueTest, Cases) {
  struct Case {
    std::string_view key;
    std::string_view argument;
    std::string_view expected;
  };
  // An empty expected value covers both a mismatch and "files=", which the function does not tell
  // apart. Only the '=' right after the key separates, so "files==a" gives "=a".
  const Case cases[] = {
      {"files", "files=*.c", "*.c"},
      {"files", "files=*.c;*.h", "*.c;*.h"},
      {"files", "FILES=*.c", ""},
      {"files", "Files=*.c", ""},
      {"files", "files=", ""},
      {"files", "files", ""},
      {"files", "file", ""},
      {"files", "", ""},
      {"files", "filesx=1", ""},
      {"files", "files =a", ""},
      {"files", "xfiles=a", ""},
      {"files", "files==a", "=a"},
      {"files", "files=a=b", "a=b"},
      {"root", "root=src\\", "src\\"},
      {"root", "root=C:\\My Files", "C:\\My Files"},
      {"root", "root=\xe9t\xe9", "\xe9t\xe9"},
      {"root", "files=x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + std::string(c.argument));
    EXPECT_EQ(GetKeyValue(c.key, c.argument), c.expected);
  }
}

TEST(SplitFileSpecTest, Cases) {
  struct Case {
    std::string_view fileSpec;
    Strings expected;
  };
  // A semicolon closes the piece before it even when that piece is empty, so ";;" gives two empty
  // pieces but "*.c;" just one pattern. Spaces are kept, as in " *.h".
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"*.c;*.h", {"*.c", "*.h"}},
      {";*.c", {"", "*.c"}},
      {"*.c;", {"*.c"}},
      {"*.c;;", {"*.c", ""}},
      {";", {""}},
      {";;", {"", ""}},
      {"*.c;*.h;", {"*.c", "*.h"}},
      {"a;b;c", {"a", "b", "c"}},
      {"*;*.h", {"*", "*.h"}},
      {"*.c; *.h", {"*.c", " *.h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileSpec));
    EXPECT_EQ(SplitFileSpec(c.fileSpec), c.expected);
  }
}

}  // namespace
}  // namespace brindle
