// Every example of the README and of doc/counting.md, run with the real
// program: the documents cannot promise counts the program does not print.
//
// An example is an HTML comment "<!-- example [NAME] [cr|crlf|noeol] -->"
// followed by fenced blocks. Blocks before the one that starts with "$ " are
// sources: one file NAME (x.c when not given), or several files each headed
// "==> path <==" ("==> dir/ <==" makes an empty directory). The "$ " block
// is a shell command and what it prints: "brindle ARGS" (ARGS split at
// spaces, single quotes removed), optionally ">/dev/null", then any of
// "; cat brindle.log", "; echo $?", "; mv brindle.log NAME" and further
// "brindle ARGS" or "brindle-diff ARGS" runs. Its lines must appear in the
// output in order, a line "..." standing for any lines left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

#ifndef BRINDLE_SOURCE_DIR
#error "BRINDLE_SOURCE_DIR must name the source tree"
#endif

namespace brindle::e2e {
namespace {

struct Example {
  int line = 0;       // where its marker stands, for the failure message
  std::string error;  // a malformed example, reported as a failure
  std::string name = "x.c";
  std::string lineEnd = "\n";
  bool finalLineEnd = true;
  std::vector<std::string> sources;  // the text of each source block
  std::string command;
  std::vector<std::string> expected;
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

Example ParseMarker(const std::string& marker, int line) {
  Example example;
  example.line = line;
  std::vector<std::string> words = Words(marker.substr(4, marker.size() - 7));
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "cr") {
      example.lineEnd = "\r";
    } else if (words[i] == "crlf") {
      example.lineEnd = "\r\n";
    } else if (words[i] == "noeol") {
      example.finalLineEnd = false;
    } else {
      example.name = words[i];
    }
  }
  return example;
}

std::string Joined(const std::vector<std::string>& block, const Example& example) {
  std::string text;
  for (size_t k = 0; k < block.size(); ++k) {
    text += block[k];
    if (k + 1 < block.size() || example.finalLineEnd) text += example.lineEnd;
  }
  return text;
}

std::vector<Example> ParseExamples(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  std::vector<Example> examples;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& marker = lines[i];
    if (marker.rfind("<!-- example", 0) != 0) continue;
    Example example = ParseMarker(marker, static_cast<int>(i + 1));
    if (marker.size() < 16 || marker.compare(marker.size() - 3, 3, "-->") != 0) {
      example.error = "marker does not end with -->";
    }
    size_t j = i + 1;
    while (example.error.empty() && example.command.empty()) {
      while (j < lines.size() && lines[j].empty()) ++j;
      if (j >= lines.size() || lines[j].rfind("```", 0) != 0) {
        example.error = "no fenced block with a \"$ \" command follows the marker";
        break;
      }
      std::vector<std::string> block;
      for (++j; j < lines.size() && lines[j] != "```"; ++j) block.push_back(lines[j]);
      if (j >= lines.size()) {
        example.error = "unterminated fenced block";
        break;
      }
      ++j;
      if (!block.empty() && block[0].rfind("$ ", 0) == 0) {
        example.command = block[0].substr(2);
        example.expected.assign(block.begin() + 1, block.end());
      } else {
        example.sources.push_back(Joined(block, example));
      }
    }
    examples.push_back(example);
  }
  return examples;
}

void WriteSources(const TempTree& tree, const Example& example) {
  for (const std::string& source : example.sources) {
    if (source.rfind("==> ", 0) != 0) {
      tree.Write(example.name, source);
      continue;
    }
    // Several files, each after its "==> path <==" line.
    std::string path;
    std::string text;
    auto flush = [&] {
      if (path.empty()) return;
      if (path.back() == '/') {
        tree.MakeDir(path);
      } else {
        tree.Write(path, text);
      }
    };
    size_t start = 0;
    while (start < source.size()) {
      size_t end = source.find(example.lineEnd, start);
      size_t next = end == std::string::npos ? source.size() : end + example.lineEnd.size();
      std::string line = source.substr(start, next - start);
      std::string bare =
          line.substr(0, line.size() - (end == std::string::npos ? 0 : example.lineEnd.size()));
      if (bare.rfind("==> ", 0) == 0 && bare.size() > 8 &&
          bare.compare(bare.size() - 4, 4, " <==") == 0) {
        flush();
        path = bare.substr(4, bare.size() - 8);
        text.clear();
      } else {
        text += line;
      }
      start = next;
    }
    flush();
  }
}

// Removes the single quotes a shell would remove.
std::string Unquoted(const std::string& word) {
  std::string out;
  for (char c : word) {
    if (c != '\'') out += c;
  }
  return out;
}

// Runs the example's command and returns what the shell would print.
std::string RunCommand(const std::string& cwd, const std::string& command, std::string& error) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t semi; (semi = command.find("; ", start)) != std::string::npos; start = semi + 2) {
    parts.push_back(command.substr(start, semi - start));
  }
  parts.push_back(command.substr(start));

  if (Words(parts[0]).empty() || Words(parts[0])[0] != "brindle") {
    error = "the command must start with brindle";
    return "";
  }
  std::string printed;
  RunResult last;
  for (const std::string& part : parts) {
    const std::vector<std::string> words = Words(part);
    if (!words.empty() && (words[0] == "brindle" || words[0] == "brindle-diff")) {
      RunOptions options;
      if (words[0] == "brindle-diff") {
        // The build's own brindle-diff, beside the program under test when an
        // emulator runs it (aarch64 under qemu).
        const Target& target = CurrentTarget();
        options.program =
            target.emulator.empty()
                ? std::string(BRINDLE_DEFAULT_DIFF)
                : target.program.substr(0, target.program.rfind('/') + 1) + "brindle-diff";
      }
      bool console = true;
      for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == ">/dev/null") {
          console = false;
        } else {
          options.args.push_back(Unquoted(words[i]));
        }
      }
      last = RunBrindle(cwd, options);
      if (console) printed += last.out;
    } else if (part == "cat brindle.log") {
      printed += last.log;
    } else if (part == "echo $?") {
      printed += std::to_string(last.status) + "\n";
    } else if (words.size() == 3 && words[0] == "mv" && words[1] == "brindle.log") {
      if (std::rename((cwd + "/brindle.log").c_str(), (cwd + "/" + words[2]).c_str()) != 0)
        error = "cannot " + part;
    } else {
      error = "unknown command part: " + part;
    }
  }
  return printed;
}

// Splits the program's output into lines; its lines end in CR LF, the
// README's in LF, and "echo $?" adds a LF of its own.
std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// True when the expected lines appear in order, "..." skipping any lines.
bool Matches(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  std::vector<std::vector<std::string>> segments(1);
  for (const std::string& line : expected) {
    if (line == "...") {
      segments.emplace_back();
    } else {
      segments.back().push_back(line);
    }
  }
  size_t from = 0;
  for (const auto& segment : segments) {
    if (segment.empty()) continue;
    bool found = false;
    for (size_t at = from; at + segment.size() <= actual.size() && !found; ++at) {
      found = std::equal(segment.begin(), segment.end(), actual.begin() + static_cast<long>(at));
      if (found) from = at + segment.size();
    }
    if (!found) return false;
  }
  return true;
}

// The documents whose examples are run, relative to the source tree.
const char* const kDocuments[] = {"README.md", "doc/counting.md"};

// One test per document, so that a build whose report differs (Windows)
// skips them at once; a failure names the example by its line.
class Documents : public testing::TestWithParam<const char*> {};

TEST_P(Documents, ExamplesPrintWhatTheyShow) {
  if (CurrentTarget().windows) GTEST_SKIP() << "the examples show the POSIX build";
  const std::string path = std::string(BRINDLE_SOURCE_DIR) + "/" + GetParam();
  const std::vector<Example> examples = ParseExamples(path);
  ASSERT_FALSE(examples.empty()) << "no example marker found in " << path;
  for (const Example& example : examples) {
    SCOPED_TRACE(std::string(GetParam()) + " line " + std::to_string(example.line));
    EXPECT_EQ(example.error, "");
    if (!example.error.empty()) continue;
    TempTree tree;
    WriteSources(tree, example);
    std::string error;
    std::string printed = RunCommand(tree.path(), example.command, error);
    EXPECT_EQ(error, "");
    std::string shown;
    for (const std::string& line : example.expected) shown += line + "\n";
    EXPECT_TRUE(Matches(example.expected, OutputLines(printed)))
        << GetParam() << " shows:\n"
        << shown << "the program printed:\n"
        << printed;
  }
}

// A reader who opens the README learns what both programs are for before
// being asked to build anything.
TEST(Readme, OpensWithWhatBothProgramsAreFor) {
  std::ifstream in(std::string(BRINDLE_SOURCE_DIR) + "/README.md");
  std::string opening;
  for (std::string line; std::getline(in, line) && line.compare(0, 4, "    ") != 0;)
    opening += line + " ";
  EXPECT_NE(opening.find("Brindle measures C and C++ source trees"), std::string::npos) << opening;
  EXPECT_NE(opening.find("`brindle-map` draws"), std::string::npos) << opening;
}

INSTANTIATE_TEST_SUITE_P(Examples, Documents, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace brindle::e2e
