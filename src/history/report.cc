#include "history/report.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "counting/counting.h"
#include "history/git_tree_walk.h"
#include "metrics/report_format.h"
#include "options/options.h"
#include "platform/platform.h"
#include "walk/tables.h"

namespace brindle::history {
namespace {

// The name brindle reports its failures by, as it would run in the checkout.
constexpr char kProgram[] = "brindle";
constexpr char kLogName[] = "brindle.log";

struct Collected : ReportOutput {
  explicit Collected(ReportText& text) : text(text) {}
  void Both(std::string_view console, std::string_view log) override {
    text.console.append(console);
    text.log.append(log);
  }
  ReportText& text;
};

// Why brindle could not create its log at the top of a checkout of `root`,
// if it could not: the name is a directory there, or a link the system
// cannot follow to a place for a file.
std::optional<int> LogCreateError(TreeReader& reader, const git_tree* root) {
  const git_tree_entry* entry = git_tree_entry_byname(root, kLogName);
  if (!entry) return std::nullopt;
  LinkTarget::Kind kind = LinkTarget::Kind::File;
  switch (git_tree_entry_filemode(entry)) {
    case GIT_FILEMODE_TREE:
    case GIT_FILEMODE_COMMIT:
      kind = LinkTarget::Kind::Directory;
      break;
    case GIT_FILEMODE_LINK:
      kind = ResolveLink(reader, {Place{root, std::string()}},
                         reader.LinkText(*git_tree_entry_id(entry), kLogName))
                 .kind;
      break;
    default:
      break;
  }
  switch (kind) {
    case LinkTarget::Kind::Directory:
      return EISDIR;
    case LinkTarget::Kind::NotFound:
      return ENOENT;
    case LinkTarget::Kind::NotDirectory:
      return ENOTDIR;
    case LinkTarget::Kind::Loop:
      return ELOOP;
    default:
      return std::nullopt;
  }
}

// The revision as messages name it: its commit where it has one.
std::string Described(const Repository& repository, const std::string& revision) {
  git_object* named = nullptr;
  if (git_revparse_single(&named, repository.get(), revision.c_str()) < 0) return Quoted(revision);
  Owned<git_object> object(named, git_object_free);
  git_object* commit = nullptr;
  if (git_object_peel(&commit, object.get(), GIT_OBJECT_COMMIT) < 0) return Quoted(revision);
  Owned<git_object> owned(commit, git_object_free);
  return "commit " + Hex(*git_object_id(commit));
}

}  // namespace

ReportText MakeReport(const Repository& repository, const std::string& revision) {
  const Owned<git_object> tree = repository.Resolve(revision, GIT_OBJECT_TREE);
  TreeReader reader(repository.get(), Described(repository, revision));
  const git_oid& rootId = *git_object_id(tree.get());
  ReportText text;
  if (std::optional<int> error = LogCreateError(reader, reader.Get(rootId, std::string()))) {
    text.console = FailureReport(InOutError{*error, FailSite::LogCreate}, kProgram);
    text.failed = true;
    text.logCreated = false;
    return text;
  }

  const std::string banner = Title(BRINDLE_VERSION) + kEol + kCredit + kEol + kEol;
  text.console = kEol + banner + kHomeDirectory + "." + kEol + kEol;
  text.log = banner + kHomeDirectory + "." + kEol + kEol;
  Collected out(text);
  Tables tables(out);
  GitTreeSteps steps(reader, rootId, DefaultFileSpecs());
  while (std::optional<GitStep> step = steps.Next()) {
    tables.Take(*step, [&](GitStep& file, Metrics& module) {
      git_blob* blob = nullptr;
      const int status = git_blob_lookup(&blob, repository.get(), &file.blob);
      if (status < 0) ThrowReadFailure(status, file.blob, file.path, reader.revision());
      Owned<git_blob> owned(blob, git_blob_free);
      CountBytes(std::string_view(static_cast<const char*>(git_blob_rawcontent(blob)),
                                  static_cast<size_t>(git_blob_rawsize(blob))),
                 module);
    });
  }
  const std::string closing =
      kDirectoriesScanned + std::to_string(tables.DirCount()) + kEol + kDone + kEol;
  text.console += closing;
  text.log += closing;
  return text;
}

}  // namespace brindle::history
