// Generated C text with the mix of the Linux 6.1 tree's C and header files
// (the 55,302 files bench/kernel.sh counts), so the counting can be measured
// in memory on what it meets in a real tree without shipping that tree.
#ifndef BRINDLE_TESTS_SUPPORT_KERNEL_MIX_H_
#define BRINDLE_TESTS_SUPPORT_KERNEL_MIX_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace brindle::perf {

// What KernelMixText writes, line by line.
class MixWriter {
 public:
  explicit MixWriter(uint32_t seed) : rng_(seed) {}

  // One line of a kind drawn by the weights below.
  void Line(std::string& text);

 private:
  struct Kind {
    int weight;
    void (MixWriter::*write)(std::string&);
  };
  static const Kind kKinds[];
  static constexpr int kWeights = 9223;

  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  void Indent(std::string& text, int maxTabs) { text.append(Below(maxTabs + 1), '\t'); }

  void Word(std::string& text) {
    // clang-format off
    static const char* const kWords[] = {
        "dev", "priv", "ret", "struct", "int", "unsigned", "long", "flags", "size_t", "len",
        "buffer", "count", "i", "NULL", "err", "data", "spin_lock_irqsave", "offset",
        "page", "list_for_each_entry", "return", "const", "static", "void", "u32", "val",
        "kfree", "node", "mutex_unlock", "reg", "EINVAL", "pdev", "mask", "index"};
    // clang-format on
    text += kWords[Below(sizeof kWords / sizeof kWords[0])];
  }

  // Identifiers and operators up to about `length` more bytes.
  void Tokens(std::string& text, size_t length) {
    static const char* const kJoins[] = {" = ", "(",  ", ",   "->",  ".", " + ", " & ", "[",
                                         "]",   ") ", " == ", " | ", "_", " < ", " *"};
    const size_t end = text.size() + length;
    Word(text);
    while (text.size() < end) {
      text += kJoins[Below(sizeof kJoins / sizeof kJoins[0])];
      Word(text);
    }
  }

  void Words(std::string& text, size_t length) {
    const size_t end = text.size() + length;
    Word(text);
    while (text.size() < end) {
      text += ' ';
      Word(text);
    }
  }

  // A statement, a brace, a declaration: lines of 4 to 90 bytes, most short.
  void CodeText(std::string& text) {
    int shape = Below(100);
    if (shape < 18) {
      text += Chance(50) ? "}" : "{";
      if (Chance(15)) text += " else {";
      return;
    }
    Tokens(text, 7 + Below(24) + Below(24) + (Chance(15) ? Below(45) : 0));
    if (Chance(1)) text += " / 2";
    if (shape < 70) {
      text += ';';
    } else if (shape < 78) {
      text += ") {";
    } else if (shape < 84) {
      text += ',';
    }
  }

  void Blank(std::string& text) {
    if (Chance(3)) text += '\t';
  }

  void Code(std::string& text) {
    Indent(text, 3);
    CodeText(text);
  }

  // Register tables align their values far to the right with spaces.
  void Preprocessor(std::string& text) {
    int shape = Below(100);
    const size_t lineStart = text.size();
    if (shape < 5) {
      text += "#include <linux/";
      Word(text);
      text += ".h>";
    } else if (shape < 20) {
      text += Chance(50) ? "#endif" : "#ifdef CONFIG_";
      if (text.back() == '_') Words(text, 6 + Below(12));
    } else {
      text += "#define ";
      Tokens(text, 10 + Below(50));
      // Values aligned at a column of up to 115; some just after the name.
      const size_t column = Chance(85) ? 44 + Below(72) : 0;
      text.append(text.size() - lineStart < column ? column - (text.size() - lineStart) : 1, ' ');
      text += "0x0000";
      text += static_cast<char>('0' + Below(10));
    }
  }

  // "/*" alone, then 1 to 8 lines of " * ...", then " */" alone.
  void BlockComment(std::string& text) {
    const int tabs = Below(2);
    text.append(tabs, '\t');
    text += Chance(40) ? "/**" : "/*";
    for (int lines = 1 + Below(8); lines > 0; --lines) {
      text += '\n';
      text.append(tabs, '\t');
      text += " * ";
      Words(text, 10 + Below(60));
    }
    text += '\n';
    text.append(tabs, '\t');
    text += " */";
  }

  void CommentLine(std::string& text) {
    Indent(text, 2);
    text += "/* ";
    Words(text, 8 + Below(50));
    text += " */";
  }

  void CodeThenComment(std::string& text) {
    Indent(text, 2);
    CodeText(text);
    text += "\t/* ";
    Words(text, 4 + Below(30));
    text += " */";
  }

  void LineComment(std::string& text) {
    Indent(text, 1);
    text += "// ";
    Words(text, 8 + Below(40));
  }

  void CodeThenLineComment(std::string& text) {
    Indent(text, 2);
    CodeText(text);
    text += " // ";
    Words(text, 4 + Below(30));
  }

  std::mt19937 rng_;
};

// The lines per 10,000 that kernel_mix.h lists, but a block comment, which
// writes 6.5 lines on average, weighs as much as its opening line.
// clang-format off
inline const MixWriter::Kind MixWriter::kKinds[] = {
    {1254, &MixWriter::Blank},         {1761, &MixWriter::Preprocessor},
    {138, &MixWriter::BlockComment},   {206, &MixWriter::CommentLine},
    {170, &MixWriter::CodeThenComment}, {136, &MixWriter::LineComment},
    {10, &MixWriter::CodeThenLineComment}, {5548, &MixWriter::Code},
};
// clang-format on

inline void MixWriter::Line(std::string& text) {
  int kind = Below(kWeights);
  for (const Kind& k : kKinds) {
    if (kind < k.weight) {
      (this->*k.write)(text);
      text += '\n';
      return;
    }
    kind -= k.weight;
  }
}

// About `size` bytes of whole lines. Measured on the tree, per 10,000 lines
// (the text matches these within 0.2 of a percent):
//
//   blank                                    1254
//   preprocessor lines ("#...")              1761, an #include with a "/"
//                                                 in it among them
//   block comments: "/*" opening a comment    138, " * ..." inside it 639,
//                   " */" closing it          138
//   "/* ... */" alone on its line             206, after code 170
//   "// ..." alone on its line                136, after code 10
//   other code, a "/" in 1 line of 100       5548
//   carriage returns                            0
//
// and, on the tree and in this text: 37.4 and 37.5 bytes a line on average;
// 0.28 and 0.30 ";" a line; 17% and 16.6% of the lines longer than 64 bytes;
// 2.5 and 2.0 runs of two spaces a line, most of them in the "#define"s of
// register tables that align their values far to the right.
inline std::string KernelMixText(size_t size, uint32_t seed = 1) {
  MixWriter writer(seed);
  std::string text;
  text.reserve(size + 256);
  while (text.size() < size) writer.Line(text);
  return text;
}

}  // namespace brindle::perf

#endif  // BRINDLE_TESTS_SUPPORT_KERNEL_MIX_H_
