// The directory cursor's state, shared with the source files it opens.
#ifndef BRINDLE_PLATFORM_DIRECTORY_POSIX_H_
#define BRINDLE_PLATFORM_DIRECTORY_POSIX_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brindle {

struct DirectoryEntry {
  std::string name;
  bool isFile;       // a regular file, also through a symbolic link
  bool isDirectory;  // a directory itself, not a link to one
};

// The directory held is the only one open: entering a sub-directory opens
// it from the one held, then closes that; leaving opens ".." from the one
// held. The identity of every directory above is kept, so that a ".." that
// no longer leads to the directory entered from (the tree was moved
// meanwhile) is noticed, and the path is opened instead. The path itself is
// kept for that way back and for a directory that could not be opened.
struct Directory::State {
  struct Id {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Id& o) const { return device == o.device && inode == o.inode; }
  };
  struct Above {
    size_t pathLength;
    Id id;
  };

  std::string path;
  int fd = -1;  // -1: the directory could not be opened, and lists nothing
  Id id;
  // Set when the directory could not be opened or read because the program
  // had no descriptor or memory left: listing it then fails, not lists
  // nothing.
  std::optional<InOutError> failure;
  std::vector<Above> above;
  // The directory above, kept open while in one that could not be opened,
  // which has no ".." to go back by.
  int parked = -1;
  bool read = false;
  std::vector<DirectoryEntry> entries;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  // Takes `opened` (an open(2) result; `why` its errno when negative) as
  // the directory held, closing the one held before.
  void Hold(int opened, int why);
  // Holds `path`, opened by its whole name.
  void HoldPath();
  const std::vector<DirectoryEntry>& Entries();
};

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_DIRECTORY_POSIX_H_
