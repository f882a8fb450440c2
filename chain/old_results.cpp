/*
 * Decides, before a run replaces them, whether each earlier result in the output folder was made
 * by a chain and may be overwritten. A file result goes through FindReplaced, which fills the
 * cReplaced that the caller keeps for the replace. It then must be a regular file, pass the
 * programs' own save checks on a duplicated folder descriptor, and pass a content test: the log's
 * first line, or a project's shape. The pages folder is walked entry by entry and one level into
 * IMAGES, which refuses any name the chain does not write and any entry that OthersFileRefusal
 * refuses. Entries are looked at through open folder descriptors with fstatat and openat, without
 * following links.
 */
#include "chain/old_results.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "chain/run_log.h"
#include "chain/tree_removal.h"
#include "common/platform/save_checks.h"
#include "common/project_text.h"

namespace {

// What a result is when it is no regular file, as the refusal says.
std::string NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file the chain writes";
  // A folder and a link are named apart from other kinds, so the user learns what sits where the
  // result file belongs.
  if (S_ISLNK(mode)) return "it is a symbolic link, not a file the chain writes";
  return "it is not a regular file";
}

// A result file's refusal by the programs' save checks, without its path.
std::string SaveRefusal(int out, const std::string& out_shown, const std::string& name,
                        cReplaced* replaced) {
  const std::string given = PathIn(out_shown, name);
  // The output folder's descriptor is duplicated, close-on-exec, so that cHeldPlace owns the copy
  // and `out` itself stays with the caller.
  cHeldPlace place{cFd(fcntl(out, F_DUPFD_CLOEXEC, 0)), out_shown, name};
  std::string error;
  // A failed duplication makes errno's text the refusal itself.
  if (!place.folder.ok()) return std::strerror(errno);
  if (CheckPlace(given, place, replaced, &error)) return "";
  // CheckPlace's error begins with the path, while the refusal is told after its own path, so a
  // leading "PATH: " is cut: "out/project.qmp: X" becomes "X".
  return error.starts_with(given + ": ") ? error.substr(given.size() + 2) : error;
}

std::string ProjectRefusal(const cReplaced& replaced) {
  // Only a file that was opened and fails FileMayBeAProject is refused; without an open reader
  // nothing is refused here.
  if (replaced.reader.ok() && !FileMayBeAProject(replaced.reader.get())) {
    return "it holds no project";
  }
  return "";
}

std::string LogRefusal(const cReplaced& replaced) {
  // A buffer the length of the marker is read at offset 0 with pread, so the reader's file offset
  // stays where it was.
  std::string start(kChainLogStart.size(), '\0');
  const ssize_t n =
      replaced.reader.ok() ? pread(replaced.reader.get(), start.data(), start.size(), 0) : -1;
  if (n < 0) return "it cannot be read to tell whether a chain wrote it";
  // A short read, such as an empty file or one shorter than the marker, is refused like a
  // mismatch.
  if (static_cast<size_t>(n) == start.size() && start == kChainLogStart) return "";
  return "it is not a chain's log (its first line does not begin with \"" +
         std::string(kChainLogStart) + "\")";
}

std::string FileRefusal(int out, const std::string& out_shown, const std::string& name,
                        cReplaced* replaced) {
  // A missing result is no fault (ENOENT gives ""); any other lookup error becomes the refusal.
  if (const int err = FindReplaced(out, name, replaced)) {
    return err == ENOENT ? "" : std::strerror(err);
  }
  if (!S_ISREG(replaced->st.stx_mode)) return NotAFile(replaced->st.stx_mode);
  std::string refusal = SaveRefusal(out, out_shown, name, replaced);
  if (!refusal.empty()) return refusal;
  // Only run.log is checked as a log; the other file result, project.qmp, is checked as a project.
  return name == "run.log" ? LogRefusal(*replaced) : ProjectRefusal(*replaced);
}

// Whether `name` is ".qm-" and six letters and digits: a page write's new
// file, left by a program that was killed.
bool LeftoverName(std::string_view name) {
  // ".qm-a1B2c3" passes: ten characters, the four-character prefix, then six letters or digits.
  // ".qm-a1B2c" (nine characters) and ".qm-a1B2c_" fail.
  if (name.size() != 10 || !name.starts_with(".qm-")) return false;
  for (const char c : name.substr(4)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Whether the chain writes an entry `name` of the kind `mode` into the pages
// folder (`in_images`: into its IMAGES folder).
bool ChainWrites(std::string_view name, mode_t mode, bool in_images) {
  // Inside IMAGES only regular ".bmp" files belong, so a folder there is refused and the walk
  // never goes deeper than one level.
  if (in_images) return S_ISREG(mode) && name.ends_with(".bmp");
  if (name == "IMAGES") return S_ISDIR(mode);
  // Page names are matched by prefix and suffix alone, so "EachDevice_.html" counts as a page too.
  const bool page = name.starts_with("EachDevice_") && name.ends_with(".html");
  return S_ISREG(mode) && (page || name == "style1.css" || LeftoverName(name));
}

// The first entry in the folder `fd` (named `shown`) that the chain does not
// write or must not remove, as the refusal tells it; "" for none. `inside`
// names the folder's entries relative to the pages folder.
std::string ForeignEntry(int fd, const std::string& shown, const std::string& inside,
                         bool in_images);

std::string PagesRefusal(int out, const std::string& out_shown) {
  struct stat st;
  // The entry itself is examined without following a link, so a link named pages is refused rather
  // than read through.
  if (fstatat(out, "pages", &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? "" : std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) {
    return S_ISLNK(st.st_mode) ? "it is a symbolic link, not a folder the chain writes"
                               : "it is not a folder";
  }
  // The pages folder's owner is checked before its content is looked at.
  std::string refusal = OthersFileRefusal(out, out_shown, st.st_uid);
  if (!refusal.empty()) return refusal;
  // O_NOFOLLOW guards the reopen: if pages is swapped for a link after fstatat, the open fails
  // instead of entering the link's target.
  const cFd pages(openat(out, "pages", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!pages.ok()) return std::strerror(errno);
  return ForeignEntry(pages.get(), PathIn(out_shown, "pages"), "", false);
}

std::string ForeignEntry(int fd, const std::string& shown, const std::string& inside,
                         bool in_images) {
  const std::optional<std::vector<cFolderEntry>> entries = ListFolder(fd);
  if (!entries) return std::strerror(errno);
  for (const cFolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    struct stat st;
    // An entry removed between the listing and fstatat is skipped rather than refused.
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!ChainWrites(name, st.st_mode, in_images)) {
      return "it holds " + inside + name + ", which the chain does not write";
    }
    std::string refusal = OthersFileRefusal(fd, shown, st.st_uid);
    if (!refusal.empty()) return "it holds " + inside + name + ": " + refusal;
    // ChainWrites accepts no folder but IMAGES at this level, and it is walked with `inside` set
    // to its name, so a refusal names, for example, "IMAGES/x.png".
    if (!S_ISDIR(st.st_mode)) continue;
    const cFd images(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!images.ok()) return "its " + inside + name + " cannot be read: " + std::strerror(errno);
    refusal = ForeignEntry(images.get(), PathIn(shown, name), name + "/", true);
    if (!refusal.empty()) return refusal;
  }
  return "";
}

}  // namespace

std::string ResultRefusal(int out, const std::string& out_shown, const std::string& name,
                          cReplaced* replaced) {
  // pages has its own check and leaves `*replaced` untouched.
  if (name == "pages") return PagesRefusal(out, out_shown);
  return FileRefusal(out, out_shown, name, replaced);
}

std::vector<std::string> RefusedResults(int out, const std::string& out_shown) {
  std::vector<std::string> messages;
  // Every result is checked, so all the refusals are told at once rather than only the first.
  for (const char* name : kResultNames) {
    cReplaced replaced;
    const std::string refusal = ResultRefusal(out, out_shown, name, &replaced);
    if (refusal.empty()) continue;
    messages.push_back(PathIn(out_shown, name) + " cannot be replaced: " + refusal +
                       "; choose another OUT_FOLDER or move it away");
  }
  return messages;
}

std::string PathIn(const std::string& folder, const std::string& name) {
  // A folder that already ends in "/" gets no second one: "out/" and "out" both give
  // "out/run.log".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}
