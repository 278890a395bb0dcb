// The seven counters of a record written by name, as the tests' tables give
// them: Counts("total 3 code 2 comment 1 blank 1 term 2 chars 19 codechars 10").
// A counter left out is 0. A name that is not a counter's, or one without its
// number, stops the test program: a table must never mean what it does not say.
#ifndef BRINDLE_TESTS_SUPPORT_COUNTS_H_
#define BRINDLE_TESTS_SUPPORT_COUNTS_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "metrics/counters.h"

namespace brindle {

namespace test {

struct CounterName {
  const char* name;
  int64_t Counters::*field;
};

// In the report's column order.
inline constexpr CounterName kCounterNames[] = {
    {"total", &Counters::TotalLines},     {"code", &Counters::CodeLines},
    {"comment", &Counters::CommentLines}, {"blank", &Counters::BlankLines},
    {"term", &Counters::Terminators},     {"chars", &Counters::TotalChars},
    {"codechars", &Counters::CodeChars},
};

inline Counters Counts(const std::string& text) {
  Counters counts;
  std::istringstream in(text);
  std::string name;
  while (in >> name) {
    const CounterName* found = nullptr;
    for (const CounterName& counter : kCounterNames) {
      if (name == counter.name) found = &counter;
    }
    int64_t value = 0;
    if (!found || !(in >> value)) {
      std::fprintf(stderr, "Counts(\"%s\"): \"%s\" is not a counter and its number\n", text.c_str(),
                   name.c_str());
      std::abort();
    }
    counts.*(found->field) = value;
  }
  return counts;
}

}  // namespace test

}  // namespace brindle

#endif  // BRINDLE_TESTS_SUPPORT_COUNTS_H_
