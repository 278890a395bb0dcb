/*
 * Walks the arguments once, from left to right, and hands each to the option or operand handler as
 * it is met, so handlers have already run for everything before an argument that is refused. The
 * same option table drives both the parsing and the help text. The value parsers below it turn an
 * option's text into a count or a column index and report failure by returning false, without a
 * message.
 */
#include "companion/command_line.h"

#include <algorithm>

#include "companion/messages.h"
#include "metrics/report_format.h"

namespace brindle::companion {
namespace {

// Folds only A to Z, so the result does not depend on the locale. Both texts must end together:
// "Tota" does not match "Total".
bool SameLetters(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<Option>& options,
                      const OptionHandler& onOption, const OperandHandler& onOperand,
                      Requests& requests, std::string& error) {
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty argument are both shorter than two characters, so they count as
    // operands.
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      if (!onOperand(a, error)) return false;
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    // Only noted, and parsing goes on, so a bad argument after --help still makes the whole parse
    // fail.
    if (a == "--help" || a == "-h") {
      requests.Help = true;
      continue;
    }
    if (a == "--version") {
      requests.Version = true;
      continue;
    }
    // The table's size stands for "not found"; it also keeps the loop below running until a match.
    size_t found = options.size();
    std::string value;
    for (size_t o = 0; o < options.size() && found == options.size(); ++o) {
      const Option& option = options[o];
      if (a == option.Name || (option.Short != nullptr && a == option.Short)) {
        found = o;
        if (option.Needs == nullptr) break;
        if (i + 1 == args.size()) {
          error = "option " + a + " needs " + option.Needs;
          return false;
        }
        // Steps past the value, so it is never read as an argument itself, even when it starts
        // with "-".
        value = args[++i];
      } else if (option.Needs != nullptr && StartsWith(a, std::string(option.Name) + "=")) {
        found = o;
        // For "--top=5" the name has 5 characters, so the value starts at 6; "--top=" gives an
        // empty value.
        value = a.substr(std::char_traits<char>::length(option.Name) + 1);
      }
    }
    if (found == options.size()) {
      error = "unknown option " + Outside(a);
      return false;
    }
    if (!onOption(found, value, error)) return false;
  }
  return true;
}

std::string OptionLines(const std::vector<Option>& options, size_t width) {
  std::string lines;
  const auto add = [&](const std::string& label, const std::string& help) {
    std::string line = "  " + label;
    // A label as wide as the column still stands apart from its text.
    line.resize(std::max(2 + width, line.size() + 1), ' ');
    for (char c : help) {
      line += c;
      // Further help lines start where a padded label ends: with width 9, after 11 spaces.
      if (c == '\n') line.append(2 + width, ' ');
    }
    lines += line + "\n";
  };
  for (const Option& option : options) add(option.Label, option.Help);
  add("--help", "this text");
  add("--version", "the version");
  return lines;
}

bool ParseCount(const std::string& text, size_t& value) {
  // Nine digits stay below 2^32, so the sum cannot overflow even a 32-bit size_t. The value means
  // something only when true is returned.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

bool ParseColumn(const std::string& text, int& column) {
  for (int c = 0; c < static_cast<int>(kCounterCount); ++c) {
    if (SameLetters(text, kCounterColumns[c].Label) ||
        SameLetters(text, kCounterColumns[c].JsonName)) {
      column = c;
      return true;
    }
  }
  return false;
}

std::string ColumnList(const char* last) {
  std::string list;
  for (size_t c = 0; c < kCounterCount; ++c) {
    // The separator goes in front of a label, so `last` stands before the final one.
    if (c > 0) list += c + 1 == kCounterCount ? last : ", ";
    list += kCounterColumns[c].Label;
  }
  return list;
}

}  // namespace brindle::companion
