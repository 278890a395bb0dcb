// The temporary directory tree of a test or a benchmark: made empty under
// the system's temporary directory with a name no other run can take, filled
// by the test, and removed with everything in it when it goes, whatever
// modes the test left on it.
#ifndef BRINDLE_TESTS_SUPPORT_TEMP_TREE_H_
#define BRINDLE_TESTS_SUPPORT_TEMP_TREE_H_

#include <string>
#include <vector>

namespace brindle::test {

class TempTree {
 public:
  // Throws std::runtime_error when no directory can be made.
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& path() const { return path_; }
  std::string At(const std::string& relative) const { return path_ + "/" + relative; }

  // Each makes the directories above `relative` and throws
  // std::runtime_error when it fails.
  void Write(const std::string& relative, const std::string& bytes) const;
  void MakeDir(const std::string& relative) const;
  // A symbolic link at `relative` to `target`, taken as written.
  void Link(const std::string& relative, const std::string& target) const;
  // A named pipe (POSIX only: throws elsewhere).
  void Fifo(const std::string& relative) const;
  // A character device node with the given numbers, so that a test uses a
  // device of its own rather than the system's. False where the system does
  // not let this process make one (not root, or no such nodes at all).
  bool Device(const std::string& relative, unsigned major, unsigned minor) const;
  // Sets the permission bits, e.g. 0 for a file nobody may read; "" is the
  // tree itself.
  void Mode(const std::string& relative, unsigned mode) const;

  // The file's bytes, or "<none>" when it cannot be read.
  std::string Read(const std::string& relative) const;
  // The names in a directory ("" the tree itself), dot-files included, in
  // byte order: what a test sees left behind there.
  std::vector<std::string> Names(const std::string& relative = "") const;

 private:
  std::string path_;
};

}  // namespace brindle::test

#endif  // BRINDLE_TESTS_SUPPORT_TEMP_TREE_H_
