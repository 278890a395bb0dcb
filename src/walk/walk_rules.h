// Which entries of a directory the walk takes, and in what order. Every walk
// calls these, so a directory and a git tree of the same files give the same
// report.
#ifndef BRINDLE_WALK_WALK_RULES_H_
#define BRINDLE_WALK_WALK_RULES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// A file name up to, not including, its first ".": the module it belongs to.
std::string_view BaseName(std::string_view fileName);

// The source files of a directory: for each pattern in order, the names
// `list` gives for it, in the collation's order, each name once even when
// several patterns find it (the first found stays). Empty patterns match
// nothing and are not listed.
std::vector<std::string> SourceFiles(
    const std::vector<std::string>& patterns,
    const std::function<std::vector<std::string>(const std::string& pattern)>& list);

// Of `files` (names of the entries that are files), those that `pattern`
// matches, in their order: `list` for a walk that holds its names.
std::vector<std::string> MatchingNames(const std::vector<std::string>& files,
                                       const std::string& pattern);

// The sub-directories the walk descends into, of `directories` (names of the
// entries that are directories the walk may enter): those whose names hold
// no ".", in the platform's order of sub-directories.
std::vector<std::string> Subdirectories(std::vector<std::string> directories);

}  // namespace brindle

#endif  // BRINDLE_WALK_WALK_RULES_H_
