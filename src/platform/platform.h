// The services Brindle needs from the operating system, one header for both
// builds. Each concept has a file per platform (console-, log_file-,
// directory-, source_file- and names-, each -posix.cc or -win32.cc), and so
// have the companion programs' inputs and whole files, behind input_file.h
// and whole_file.h; what the files of one platform share is in
// descriptors-posix and paths-win32.
// Nothing else in the program knows which platform it runs on.
#ifndef BRINDLE_PLATFORM_PLATFORM_H_
#define BRINDLE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The statements that can fail. Each one prints as a distinct 8-digit
// address in the failure report, so a report tells them apart.
enum class FailSite : uint32_t {
  LogCreate = 0x00401010,
  LogWrite = 0x00401020,
  LogClose = 0x00401030,
  ConsoleWrite = 0x00401040,
  SourceOpen = 0x00401050,
  SourceRead = 0x00401060,
  DirectoryList = 0x00401070,
  RootCheck = 0x00401080,
};

// A failed file operation. The only error the program knows: it ends the run
// with the failure report.
struct InOutError {
  int code;       // the platform's error code (errno, or GetLastError())
  FailSite site;  // where it failed
};

// The program's own error codes, for failures the platform has no code of
// its own for. Negative, so that no errno or GetLastError code is one of them.
constexpr int kReadBeyondEnd = -100;  // the file ended before its size said
constexpr int kDiskFull = -101;       // a write the disk took none of

// The error text of the failure report for a platform error code.
std::string ErrorText(int code);

// Whether a platform error code says that the program itself had no
// descriptor (handle) or memory left, rather than anything about the path.
bool IsOutOfHandles(int code);

// The directory separator used to join and print paths.
extern const char kPathSeparator;

// True for the characters after which a row label starts: the last path
// separator, and on Windows also a drive colon.
bool IsLabelDelimiter(char c);

// Called once at start: the process-wide settings the platform needs
// (POSIX: a failed pipe must not kill the process).
void InitPlatform();

// The program's arguments, without its own name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The program file's name without its directory, for the failure report.
std::string ProgramFileName(const char* argv0);

// Standard output, written as bytes. Throws InOutError.
bool StdoutIsTerminal();
void WriteStdout(const char* data, size_t size);
// Best effort, never throws: for the failure report when standard output
// itself has failed.
void WriteStderr(const char* data, size_t size);

// The log: created (or emptied) in the working directory. Written text may be
// gathered in memory until Flush or Close hands it to the operating system;
// a run ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT hands it over first, so
// the log keeps every line written to it.
class LogFile {
 public:
  LogFile();
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void Create(const char* name);              // throws InOutError
  void Write(const char* data, size_t size);  // throws InOutError
  void Flush();                               // throws InOutError
  // Flushes and closes; throws InOutError; a second Close does nothing.
  void Close();
  bool IsOpen() const { return handle_ != kNoHandle; }

 private:
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
  // What the platform keeps beside the handle (POSIX: the gathered text).
  struct Gathered;
  std::unique_ptr<Gathered> gathered_;
};

class Directory;

// A source file opened read-only, sharing read and write with other programs.
// It may be opened well before it is counted; it is read as it is when
// counted, to the size it has then.
class SourceFile {
 public:
  SourceFile() = default;
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // The file `name` of `dir`. Throws InOutError.
  void Open(const Directory& dir, const std::string& name);
  // The size to read, as the file is now (0 for anything but a regular
  // file). Throws InOutError.
  int64_t CurrentSize() const;
  // Reads up to `size` bytes; returns how many were read, 0 only at the end of
  // the file. Throws InOutError.
  size_t Read(char* buffer, size_t size);
  // Asks the system to start reading the file into memory now, so that the
  // reads find it there; a hint, which never fails and may do nothing.
  void ReadAhead();
  void Close();  // never fails for a file opened read-only

 private:
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
};

// The directory the walk is in, held open. The walk moves it down into a
// sub-directory and back up again, one step at a time, and lists and opens
// files from it. Each step opens one directory from the one held, so the walk
// holds one directory whatever the depth of the tree, and a step costs the
// same however long the path has grown.
class Directory {
 public:
  Directory();
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Opens `path`, the top of the walk. A directory that cannot be opened or
  // read is entered all the same: it lists nothing, unless the program had
  // no descriptor or memory left for it, when listing it throws InOutError.
  void Open(const std::string& path);
  // Into the sub-directory `name`, and back to the directory above; the
  // path is the top's, then the separator and name of each one entered.
  void Enter(const std::string& name);
  void Leave();

  // The names that match the file-name `pattern` and are files the walk may
  // count (no directories, devices, pipes, hidden or system entries), in the
  // platform's order. Throws InOutError as Open says.
  std::vector<std::string> ListFiles(const std::string& pattern);

  // The directories the walk may descend into: no hidden, system or linked
  // directories, in the order the system lists them. Which of them the walk
  // takes, and in what order, is the walk's rule (walk/walk_rules.h).
  std::vector<std::string> ListSubdirectories();

 private:
  friend class SourceFile;
  struct State;
  std::unique_ptr<State> state_;
};

// How many files the walk may hold open ahead of the one it counts: no more
// than the descriptors free now, less what the walk needs beside them; 0
// where reading ahead brings nothing.
size_t FilesToOpenAhead();

// Whether `path` names an existing directory. Throws InOutError when the
// program has no descriptor or memory left to tell.
bool IsDirectory(const std::string& path);

// The file list's order: <0, 0 or >0. 0 means "the same name".
int CompareNames(const std::string& a, const std::string& b);

// Whether the file-name wildcard `pattern` matches the bare name `name`. An
// empty pattern matches nothing.
bool MatchFileSpec(const std::string& name, const std::string& pattern);

// Puts the sub-directories of one directory in the order the walk takes
// them (POSIX: the collation; Windows: as listed).
void OrderSubdirectories(std::vector<std::string>& names);

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_PLATFORM_H_
