#include "chain/results_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "chain/old_results.h"
#include "common/platform/replaced_file.h"

namespace {

int SystemRename(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
  return renameat2(from_folder, from, to_folder, to, flags) == 0 ? 0 : errno;
}

// Whether the folder `folder` holds an entry `name`, links too.
bool Holds(int folder, const std::string& name) {
  struct stat st;
  return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

cResultsReplace::cResultsReplace(int out, std::string out_shown, int run, std::string run_shown,
                                 cRename rename)
    : out_(out),
      out_shown_(std::move(out_shown)),
      run_(run),
      run_shown_(std::move(run_shown)),
      rename_(rename ? std::move(rename) : SystemRename) {}

cReplaceOutcome cResultsReplace::Run() {
  for (const char* name : kResultNames) {
    std::string failure = Prepare(name);
    if (!failure.empty()) return {cReplaceOutcome::cEnd::kUndone, failure, false};
  }
  for (const char* name : kResultNames) {
    std::string failure;
    if (Move(name, &failure)) continue;
    const bool undone = Undo();
    return {undone ? cReplaceOutcome::cEnd::kUndone : cReplaceOutcome::cEnd::kMixed, failure,
            false};
  }
  return {cReplaceOutcome::cEnd::kDone, "", old_moved_};
}

// Checks the old result `name` again, and gives the new file what the old
// one keeps; what failed, or "".
std::string cResultsReplace::Prepare(const std::string& name) const {
  cReplaced replaced;
  const std::string refusal = ResultRefusal(out_, out_shown_, name, &replaced);
  const std::string old_path = PathIn(out_shown_, name);
  if (!refusal.empty()) return old_path + " cannot be replaced: " + refusal;
  if (!replaced.handle.ok()) return "";
  const cFd fresh(openat(run_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  int err = fresh.ok() ? GiveAccess(fresh.get(), replaced) : errno;
  if (err == 0) err = GiveSpecialModeBits(fresh.get(), replaced);
  if (err == 0) return "";
  return "the new " + name + " cannot keep the owner and access rights of " + old_path + ": " +
         std::strerror(err);
}

// Puts the new `name` in place: exchanged with the old one, or moved in
// where there is none; false with what failed in `*failure`.
bool cResultsReplace::Move(const std::string& name, std::string* failure) {
  const char* n = name.c_str();
  const bool old = Holds(out_, name);
  const unsigned flags = old ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  bool moved = Do({run_, n, out_, n, flags});
  int err = errno;
  if (!moved && err == EINVAL) {
    // A file system that can neither exchange nor refuse to replace: the old
    // result moves aside first, then the new one takes the free name.
    const std::string aside = "old-" + name;
    moved = (!old || Do({out_, n, run_, aside, 0})) && Do({run_, n, out_, n, 0});
    err = errno;
  }
  old_moved_ = old_moved_ || (moved && old);
  if (moved) return true;
  *failure = "the new " + name + " could not take the place of " + PathIn(out_shown_, name) + ": " +
             std::strerror(err);
  return false;
}

bool cResultsReplace::Do(const cMove& move) {
  const int err =
      rename_(move.from_folder, move.from.c_str(), move.to_folder, move.to.c_str(), move.flags);
  if (err == 0) done_.push_back(move);
  errno = err;
  return err == 0;
}

// Undoes the renames done, the last first; false when one fails.
bool cResultsReplace::Undo() {
  for (; !done_.empty(); done_.pop_back()) {
    const cMove& m = done_.back();
    const unsigned flags = m.flags == RENAME_EXCHANGE ? RENAME_EXCHANGE : 0;
    if (rename_(m.to_folder, m.to.c_str(), m.from_folder, m.from.c_str(), flags) != 0) {
      return false;
    }
  }
  return true;
}
