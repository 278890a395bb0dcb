// The name of the directory a report's root "." stands for.
#ifndef BRINDLE_MAP_HOME_NAME_H_
#define BRINDLE_MAP_HOME_NAME_H_

#include <string>

namespace brindle::map {

// brindle writes its log in the directory it runs in, which a root of "."
// names: the last name of the directory that holds the report at
// `reportPath`. Empty for any other root, for standard input ("-") and
// where the name cannot be found.
std::string HomeName(const std::string& reportPath, const std::string& rootPath);

}  // namespace brindle::map

#endif  // BRINDLE_MAP_HOME_NAME_H_
