#pragma once
// Puts the run's three results (project.qmp, run.log and pages/ in the
// run's folder) in the place of those in the output folder, all or none.
// First each old result is checked again (old_results.h: someone may have
// put something else there during the run) and the new project and log get
// what the old ones keep (replaced_file.h), so nothing of the output folder
// has changed yet. Then each new result takes its name by a rename between
// the two folders' descriptors: exchanged with the old one, which so moves
// into the run's folder (or, where the file system cannot exchange, the old
// one moved there first as "old-NAME"). At the first rename that fails,
// what was done is undone, the last first.

#include <functional>
#include <string>

// How a replace ended.
struct cReplaceOutcome {
  enum class cEnd {
    kDone,    // the new results are in place; the old ones in the run's folder
    kUndone,  // nothing changed in the output folder
    kMixed,   // not all could be put back
  };
  cEnd end = cEnd::kDone;
  std::string failure;     // what failed, in the chain's words
  bool old_moved = false;  // an old result went into the run's folder
};

class cResultsReplace {
 public:
  // A rename as renameat2(2) does it: 0, or the system's error number.
  using cRename = std::function<int(int from_folder, const char* from, int to_folder,
                                    const char* to, unsigned flags)>;

  // Between the output folder `out` and the run's folder `run`, named
  // `out_shown` and `run_shown` in messages. Tests give their own `rename`.
  cResultsReplace(int out, std::string out_shown, int run, std::string run_shown,
                  cRename rename = nullptr);

  cReplaceOutcome Run();

 private:
  struct cMove {
    int from_folder;
    std::string from;
    int to_folder;
    std::string to;
    unsigned flags;
  };

  std::string Prepare(const std::string& name) const;
  bool Move(const std::string& name, std::string* failure);
  bool Do(const cMove& move);
  bool Undo();

  int out_;
  std::string out_shown_;
  int run_;
  std::string run_shown_;
  cRename rename_;
  std::vector<cMove> done_;
  bool old_moved_ = false;
};
