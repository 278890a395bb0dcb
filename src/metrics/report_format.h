// The report's format, in the one place brindle writes it from and its
// companion programs read it by: the banner, the messages and closing lines,
// the counter columns (label, width, JSON name) and the log's ratio columns.
#ifndef BRINDLE_METRICS_REPORT_FORMAT_H_
#define BRINDLE_METRICS_REPORT_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "metrics/counters.h"
#include "platform/platform.h"

namespace brindle {

// Every line of the report ends with this, on both channels.
constexpr char kEol[] = "\r\n";

// The banner: the title (with the version between its two parts), then the
// credit line. The console opens with an empty line before it.
constexpr char kTitleStart[] = ": === Brindle v";
constexpr char kTitleEnd[] = " (2004/05/27)";
constexpr char kCredit[] = ":     Lines, comments and statements of C and C++ source trees";

// The command line's messages, each followed by what it is about.
constexpr char kUnrecognizedSwitch[] = ": *** Unrecognized switch: ";
constexpr char kUnrecognizedParameter[] = ": *** Unrecognized parameter: ";
constexpr char kIllegalFileSpec[] = ": *** Illegal file specification: ";
constexpr char kHomeDirectory[] = ": Home Directory is ";
constexpr char kNoSuchDirectory[] = ": *** No such directory!";

// A directory's heading, before its path; the closing lines.
constexpr char kDirectoryHeading[] = ": Directory: ";
constexpr char kDirectoriesScanned[] = ": Directories scanned: ";
constexpr char kDone[] = ": === Brindle done.";

// The failure report: "Exception KIND in module PROGRAM at ADDRESS." with
// eight upper-case hexadecimal digits, then the error text and ".".
constexpr char kFailureStart[] = "Exception ";
constexpr char kFailureModule[] = " in module ";
constexpr char kFailureAt[] = " at ";

// The label column's width.
constexpr size_t NameWidth = 24;

// A counter column: its label in the header, the width its numbers are
// right-aligned in, and the name the JSON of the companion programs gives it.
struct CounterColumn {
  const char* Label;
  size_t Width;
  const char* JsonName;
  int64_t Counters::*Field;
};
constexpr size_t kCounterCount = 7;
constexpr CounterColumn kCounterColumns[kCounterCount] = {
    {"Total", 7, "total_lines", &Counters::TotalLines},
    {"Code", 7, "code_lines", &Counters::CodeLines},
    {"Commt", 7, "comment_lines", &Counters::CommentLines},
    {"Blank", 7, "blank_lines", &Counters::BlankLines},
    {"Termn", 7, "terminators", &Counters::Terminators},
    {"TotChars", 9, "total_chars", &Counters::TotalChars},
    {"CodeChar", 9, "code_chars", &Counters::CodeChars},
};

// A ratio column of the log: numerator per denominator, 7 wide; the name the
// map's page gives it, and what it means in words.
struct RatioColumn {
  const char* Label;
  int64_t Counters::*Numerator;
  int64_t Counters::*Denominator;
  const char* JsonName;
  const char* About;
};
constexpr size_t kRatioWidth = 7;
constexpr size_t kRatioCount = 4;
constexpr RatioColumn kRatioColumns[kRatioCount] = {
    {"Cmt/CL", &Counters::CommentLines, &Counters::CodeLines, "comments_per_code",
     "comment lines per code line"},
    {"Blk/TL", &Counters::BlankLines, &Counters::TotalLines, "blanks_per_line",
     "blank lines per line"},
    {"Trm/CL", &Counters::Terminators, &Counters::CodeLines, "terminators_per_code",
     "terminators per code line"},
    {"Chr/CL", &Counters::CodeChars, &Counters::CodeLines, "chars_per_code",
     "code characters per code line"},
};

// The banner's title line for this version, without its line end.
std::string Title(std::string_view version);

// The whole failure report of `error` in the program `program`: its line,
// the error's text and the empty line after it.
std::string FailureReport(const InOutError& error, std::string_view program);

// A table's column header, without its line end: the console's, or the
// log's with the ratio columns.
std::string ColumnHeader(bool log);

}  // namespace brindle

#endif  // BRINDLE_METRICS_REPORT_FORMAT_H_
