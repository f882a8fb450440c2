/*
 * Runs the chain as a series of stages held by cChainRun: Check, Prepare, each step, the page
 * assets and Replace. Each stage gives nothing to go on or the run's end, and the first end skips
 * every stage after it. The members fill as the stages go: places_ and out_ in Check, run_ and
 * log_ in Prepare, and paths_ after each step. RunShown and Failed need out_ and run_ already set.
 * Poll between stages turns a pending signal into Interrupted, which before the replace removes
 * the run's folder. RunChain handles help and usage itself before any stage runs.
 */
#include "chain/chain_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "chain/chain_arguments.h"
#include "chain/chain_places.h"
#include "chain/chain_steps.h"
#include "chain/folder_lock.h"
#include "chain/input_checks.h"
#include "chain/input_files.h"
#include "chain/old_results.h"
#include "chain/output_folder.h"
#include "chain/progress_line.h"
#include "chain/project_scan.h"
#include "chain/results_replace.h"
#include "chain/run_folder.h"
#include "chain/run_log.h"
#include "chain/subprocess.h"
#include "chain/tree_removal.h"
#include "chain/write_failure.h"
#include "common/platform/fd_writer.h"
#include "common/platform/unique_fd.h"

namespace {

// What a stage gives: nothing while the run goes on, else how it ends.
using cGoOn = std::optional<cChainEnd>;

// kFailed is exit 1, when a step or the replace failed. kNothingRan is exit 2, when the run
// stopped before its results could go anywhere.
constexpr cChainEnd kFailed{1, 0};
constexpr cChainEnd kNothingRan{2, 0};

// The lines of the log that the message of a failed step shows.
constexpr size_t kTailLines = 5;

// The folder the chain runs in, as the system names it; "" when it cannot
// be found.
std::string WorkingFolder() {
  char path[PATH_MAX];
  // An empty result makes Check stop at once with exit 2.
  return getcwd(path, sizeof path) != nullptr ? path : "";
}

// The line of a program on standard output.
std::string ProgramLine(const std::string& program, size_t before, size_t after,
                        std::chrono::microseconds took) {
  // Microseconds are rounded to the nearest millisecond: 1234567 µs gives (1234567 + 500) / 1000 =
  // 1235 ms, printed as "  1.235 s".
  const long long ms = (took.count() + 500) / 1000;
  char line[128];
  // snprintf cuts an overlong line at the buffer's size rather than write past it.
  std::snprintf(line, sizeof line, "  %-14s paths %6zu -> %6zu  %3lld.%03lld s", program.c_str(),
                before, after, ms / 1000, ms % 1000);
  return line;
}

// Whether the last lines of the log say that `program` ran out of memory.
bool RanOutOfMemory(const std::string& program, const std::vector<std::string>& tail) {
  const std::string said = program + ": out of memory: ";
  for (const std::string& line : tail) {
    // compare from position 0 tests that the line begins with "PROGRAM: out of memory: ". A
    // shorter line compares unequal.
    if (line.compare(0, said.size(), said) == 0) return true;
  }
  return false;
}

class cChainRun {
 public:
  cChainRun(const cMessages& messages, const cEndingSignals& signals)
      : messages_(messages),
        signals_(signals),
        progress_(messages.err_fd(), isatty(messages.err_fd()) == 1) {}

  cChainEnd Run(const cChainArguments& args) {
    args_ = args;
    cGoOn end = Check();
    if (!end) end = Prepare();
    for (size_t i = 0; !end && i < steps_.size(); ++i) end = RunStep(steps_[i]);
    if (!end) end = AddPageAssets();
    if (!end) end = Replace();
    // Replace always gives an end, so end holds a value here whichever stage stopped the run.
    return *end;
  }

 private:
  // 1. The checks before anything is written.
  cGoOn Check() {
    start_ = WorkingFolder();
    if (start_.empty()) {
      messages_.Say("the folder it runs in cannot be found");
      return kNothingRan;
    }
    places_ = FindChainPlaces(start_);
    // Without a symbol file on the command line, the examples' netpages/symbols.qmx is read.
    symbols_ = args_.symbols.value_or(places_.examples + "/netpages/symbols.qmx");
    std::vector<cFault> faults;
    if (const std::vector<std::string> missing = MissingPrograms(places_); !missing.empty()) {
      // The first line of the missing-programs message becomes the fault's text, and the rest
      // become its further lines, which Tell indents.
      faults.push_back({missing[0], {missing.begin() + 1, missing.end()}});
    }
    std::string bom_numbers;
    // CheckInputs also fills bom_numbers, the table's columns that QM_BomToUnits later gets as an
    // argument.
    for (cFault& fault : CheckInputs(ChainInputs(args_, symbols_), start_, &bom_numbers)) {
      faults.push_back(std::move(fault));
    }
    std::string out_fault;
    out_ = cOutputFolder::Find(args_.out, start_, &out_fault);
    // A fault of OUT_FOLDER comes back as text rather than as an end, so it joins the others.
    // Every fault is told before the run stops.
    if (!out_fault.empty()) faults.push_back({out_fault, {}});
    for (const cFault& fault : faults) Tell(fault);
    // A signal pending after the checks wins over the faults already told. Exit 2 comes only when
    // no signal is pending.
    if (cGoOn end = Poll()) return end;
    if (!faults.empty()) return kNothingRan;
    // The steps are built only once every check has passed.
    steps_ = ChainSteps(args_, symbols_, bom_numbers);
    return std::nullopt;
  }

  void Tell(const cFault& fault) const {
    messages_.Say(fault.text);
    for (const std::string& line : fault.more) messages_.Tell("  " + line);
  }

  // 2. OUT_FOLDER made, locked and its old results checked; the run's
  // folder made and entered, with a new project.
  cGoOn Prepare() {
    std::string fault;
    // Only a missing OUT_FOLDER is made here; a failure is told with Make's text and gives exit 2.
    if (out_->missing() && !out_->Make(&fault)) {
      messages_.Say(fault);
      return kNothingRan;
    }
    // Poll after each part that may take long, above all the lock, acts on a signal before the
    // next part starts.
    cGoOn end = Poll();
    if (!end) end = Lock();
    if (!end) end = Poll();
    if (!end) end = CheckOldResults();
    if (!end) end = EnterRunFolder();
    if (!end) end = Poll();
    if (!end) end = NewProject();
    return end;
  }

  cGoOn Lock() {
    // LockFolder tells once that it waits, then waits for either the lock or a held signal through
    // WaitFor. A signal ends the run through Interrupted, while run_ is still unset.
    const cLockTaken taken = LockFolder(
        out_->fd(),
        [this] { messages_.Say("waiting for the other run into " + out_->shown() + " to end"); },
        [this](int ready) { return signals_.WaitFor(ready); });
    if (taken.signal != 0) return Interrupted(taken.signal);
    if (taken.err == 0) return std::nullopt;
    messages_.Say("the output folder " + out_->shown() +
                  " cannot be locked: " + std::strerror(taken.err));
    // Unmake removes the folders made for OUT_FOLDER; its returned text is not needed here.
    out_->Unmake();
    return kNothingRan;
  }

  cGoOn CheckOldResults() {
    const std::vector<std::string> refusals = RefusedResults(out_->fd(), out_->shown());
    for (const std::string& refusal : refusals) messages_.Say(refusal);
    if (refusals.empty()) return std::nullopt;
    out_->Unmake();
    return kNothingRan;
  }

  cGoOn EnterRunFolder() {
    cRunFolderFailure failure;
    run_ = cRunFolder::Make(out_->fd(), &failure);
    // make_error set means the folder could not be made. No run_ without it means the folder was
    // swapped before it was opened, so nothing is removed.
    if (!run_ && failure.make_error != 0) {
      messages_.Say("no folder for the run can be made in " + out_->shown() + ": " +
                    WriteFailure(out_->fd(), failure.make_error) + "; " + out_->Unmake());
      return kFailed;
    }
    if (!run_) {
      const std::string& out = out_->shown();
      messages_.Say("the run's folder " + PathIn(out, failure.name) +
                    " was swapped for another before the run entered it (someone else may write " +
                    out + "); nothing ran and " + out + " was left as it was");
      return kFailed;
    }
    // Entering the folder lets the relative "project.qmp" and "pages/" in the steps' arguments
    // name its files.
    if (fchdir(run_->fd()) == 0) return std::nullopt;
    messages_.Say("the run's folder " + RunShown() + " cannot be entered: " + std::strerror(errno));
    return Failed();
  }

  // The project starts as one line end, the pages folder empty; the log
  // gets the programs' messages.
  cGoOn NewProject() {
    int err = mkdirat(run_->fd(), "pages", 0777) == 0 ? 0 : errno;
    if (err == 0) {
      // O_EXCL and O_NOFOLLOW refuse a project.qmp that is already there or is a link. The first
      // program gets this one-line project as both its input and its output.
      const cFd project(openat(run_->fd(), "project.qmp",
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      // err holds the error number of the mkdirat, the openat or the write, whichever failed
      // first.
      err = project.ok() ? WriteAllBytes(project.get(), "\n") : errno;
    }
    if (err != 0) {
      messages_.Say("the new project " + RunShown() +
                    "/project.qmp cannot be written: " + WriteFailure(run_->fd(), err));
      return Failed();
    }
    log_ = cRunLog::Make(run_->fd());
    // Make leaves its reason in errno.
    if (!log_) return LogFailed(errno);
    return std::nullopt;
  }

  cGoOn LogFailed(int err) {
    messages_.Say("the log " + RunShown() +
                  "/run.log cannot be written: " + WriteFailure(run_->fd(), err));
    return Failed();
  }

  // 3. One program on the project.
  cGoOn RunStep(const cStep& step) {
    // The log's heading shows the file as given, before the step's arguments. argv gets the file
    // made absolute instead, after the two project arguments.
    std::vector<std::string> shown = step.args;
    std::vector<std::string> argv = {places_.bin + "/" + step.program, "project.qmp",
                                     "project.qmp"};
    if (!step.file.empty()) {
      shown.insert(shown.begin(), step.file);
      argv.push_back(Absolute(step.file, start_));
    }
    argv.insert(argv.end(), step.args.begin(), step.args.end());
    if (const int err = log_->Heading(step.program, shown)) return LogFailed(err);
    const auto began = std::chrono::steady_clock::now();
    const cEnded ended = Runner().Run(argv, false);
    if (cGoOn end = AfterChild(step.program, ended)) return end;
    // The project is counted after each step; paths_ starts at 0, so the first line reads "paths 0
    // -> N".
    const cProjectCounts counts = CountProject();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);
    messages_.Print(ProgramLine(step.program, paths_, counts.paths, took));
    paths_ = counts.paths;
    if (cGoOn end = Poll()) return end;
    return CheckStep(step, counts);
  }

  cSubprocess Runner() const { return cSubprocess(run_->fd(), log_->fd(), signals_.child_mask()); }

  cProjectCounts CountProject() const {
    const cFd project(
        openat(run_->fd(), "project.qmp", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A project that cannot be opened counts as empty: no paths and no net, so QM_NetImport's
    // check then fails.
    return project.ok() ? ScanProject(project.get()) : cProjectCounts{};
  }

  // What a step must have done besides ending well.
  cGoOn CheckStep(const cStep& step, const cProjectCounts& counts) {
    if (step.program == "QM_NetImport" && !counts.has_net) {
      messages_.Say("the netlist " + step.file +
                    " gave no net: no line after its \"$NETS\" is a net line (\"NET ; PINS\")");
      return Failed();
    }
    if (!step.sets_data) return std::nullopt;
    // Only a user's tagged file is checked here; an empty text means the file set something on the
    // board.
    const std::string nothing =
        TaggedFileSetNothing(Absolute(step.file, start_), step.file, args_.prefix, "project.qmp");
    if (nothing.empty()) return std::nullopt;
    messages_.Say(nothing);
    return Failed();
  }

  // How a child's end, and a signal that came meanwhile, go on.
  cGoOn AfterChild(const std::string& name, const cEnded& ended) {
    // A signal taken while the child ran is acted on first, whatever the child's end.
    if (const int sig = signals_.TakePending()) return Interrupted(sig);
    if (ended.start_error != 0) {
      messages_.Say(name + " cannot be started: " + std::strerror(ended.start_error));
      return Failed();
    }
    const int code = ended.ShellCode();
    // A child ended by an ending signal has shell code 128 + sig and ends the chain by that same
    // signal: 130 gives SIGINT. SIGSEGV's 139 is not in Ends and counts as a failure.
    if (code > 128 && cEndingSignals::Ends(code - 128)) return Interrupted(code - 128);
    if (code == 0) return std::nullopt;
    messages_.Tell(name + " failed with exit code " + std::to_string(code) + "; the end of " +
                   RunShown() + "/run.log:");
    const std::vector<std::string> tail = log_->Tail(kTailLines);
    for (const std::string& line : tail) messages_.Tell(line);
    // The hint needs both exit code 3 and the child's own out-of-memory line among the log's last
    // five lines.
    if (code == 3 && RanOutOfMemory(name, tail)) {
      messages_.Say(name +
                    " ran out of memory; QM_MEMORY_LIMIT sets how much it may use, and the "
                    "README (Exit codes) says what makes a search outgrow it");
    }
    return Failed();
  }

  // The style sheet and icons beside the pages, by the example's script.
  cGoOn AddPageAssets() {
    const std::string script = places_.examples + "/netpages/add_page_assets.py";
    if (const int err = log_->Heading("add_page_assets.py", {"pages/"})) return LogFailed(err);
    // The script runs like a step, through AfterChild, so its failure or a signal ends the run in
    // the same way.
    return AfterChild("add_page_assets.py", Runner().Run({"python3", script, "pages/"}, true));
  }

  // 4. The replace, then the removal of the old results.
  cGoOn Replace() {
    const cFd pages(openat(run_->fd(), "pages", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The file count serves only the message; a pages folder that cannot be opened shows 0.
    const size_t files = pages.ok() ? CountFiles(pages.get()) : 0;
    const std::string& out = out_->shown();
    progress_.Begin(messages_.name() + ": putting the new results into " + out +
                    ": project.qmp, run.log and pages/ with " + FilesText(files));
    // Held signals stay pending during the replace. The one taken after it, noted, is acted on
    // only once the replace is done or undone.
    const cReplaceOutcome outcome = cResultsReplace(out_->fd(), out, run_->fd(), RunShown()).Run();
    progress_.Done();
    const int noted = signals_.TakePending();
    if (outcome.end == cReplaceOutcome::cEnd::kDone) return RemoveOld(outcome.old_moved, noted);
    messages_.Say("the new results could not replace the old ones in " + out + ": " +
                  outcome.failure);
    // With the results split between both folders, the run's folder must stay, so no Interrupted.
    // The signal goes out with exit 1.
    if (outcome.end == cReplaceOutcome::cEnd::kMixed) {
      messages_.Tell("not all of the old results could be put back in " + out +
                     "; the rest of them and this run's results are in " + RunShown() + "/");
      return cChainEnd{1, noted};
    }
    // When the replace was undone, OUT_FOLDER is as before, so a signal ends through Interrupted,
    // which removes the run's folder.
    if (noted != 0) return Interrupted(noted);
    messages_.Tell(out + " was left as it was; this run's results are in " + RunShown() + "/");
    return kFailed;
  }

  // The old results, now in the run's folder, go with it; a signal ends
  // the removal at once. `noted`: a signal that came during the replace.
  cChainEnd RemoveOld(bool old_moved, int noted) {
    // The count is shown only when old results were moved into the run's folder. That folder is
    // removed either way.
    if (old_moved) {
      progress_.Begin(messages_.name() + ": removing the old results (" +
                      FilesText(CountFiles(run_->fd())) + ")");
    }
    int stopped_by = 0;
    std::vector<std::string> failures;
    // The stop callback takes any pending signal at each point the removal asks, and keeps it in
    // stopped_by.
    const bool gone = run_->Remove(
        out_->fd(), RunShown(), [&] { return (stopped_by = signals_.TakePending()) != 0; },
        &failures);
    progress_.Done();
    const std::string& out = out_->shown();
    if (stopped_by != 0) {
      messages_.Say("interrupted; the new results are in " + out +
                    "; the rest of the old ones is left in " + RunShown() + "/");
      // The new results are in place, so exit 0 goes out together with the signal to end by.
      return cChainEnd{0, stopped_by};
    }
    if (!gone) TellLeft(failures);
    // A signal that came during the removal is taken here, so the chain ends by it rather than
    // leaving it pending.
    if (noted == 0) noted = signals_.TakePending();
    if (noted != 0) {
      messages_.Say("interrupted by " + cEndingSignals::Name(noted) +
                    " once the replace had begun; the new results are in " + out);
    }
    return cChainEnd{0, noted};
  }

  // Old results that could not all be removed: the reasons go into the new
  // log, and the message says where the rest is.
  void TellLeft(const std::vector<std::string>& failures) const {
    const std::string rest = RunShown() + "/";
    (void)log_->Append("== the old results could not all be removed; the rest of them is in " +
                       rest + ":");
    for (const std::string& failure : failures) (void)log_->Append(failure);
    messages_.Say("the new results are in " + out_->shown() +
                  "; the old ones could not all be removed: the rest of them is in " + rest +
                  " (the reasons are at the end of " + PathIn(out_->shown(), "run.log") + ")");
  }

  // The ends of a run that goes no further.
  cGoOn Poll() {
    if (const int sig = signals_.TakePending()) return Interrupted(sig);
    return std::nullopt;
  }

  // Before the replace: the run's folder goes whole (further signals wait
  // meanwhile), and so do the folders made for OUT_FOLDER.
  cChainEnd Interrupted(int sig) {
    const std::string what = "interrupted by " + cEndingSignals::Name(sig);
    std::vector<std::string> failures;
    // The removal is never stopped, since further signals stay pending. With run_ unset, no
    // removal is tried.
    if (run_ && !run_->Remove(
                    out_->fd(), RunShown(), [] { return false; }, &failures)) {
      messages_.Say(what + "; " + out_->shown() + " was left as it was, but the run's folder " +
                    RunShown() + "/ could not be removed whole");
      return cChainEnd{0, sig};
    }
    // After run_ is cleared, the message tells only of OUT_FOLDER: what Unmake did, or, when Check
    // never set out_, that the folder was left as it was.
    run_.reset();
    messages_.Say(what + "; " + (out_ ? out_->Unmake() : args_.out + " was left as it was"));
    return cChainEnd{0, sig};
  }

  cChainEnd Failed() const {
    messages_.Tell(out_->shown() +
                   " was left as it was; this run's log and partial project are in " + RunShown() +
                   "/");
    return kFailed;
  }

  // Both OUT_FOLDER and the run's folder must be set.
  std::string RunShown() const { return PathIn(out_->shown(), run_->name()); }

  const cMessages& messages_;
  const cEndingSignals& signals_;
  cProgressLine progress_;
  cChainArguments args_;
  std::string start_;
  cChainPlaces places_;
  std::string symbols_;
  std::vector<cStep> steps_;
  std::optional<cOutputFolder> out_;
  std::optional<cRunFolder> run_;
  std::optional<cRunLog> log_;
  size_t paths_ = 0;  // in the project after the last program
};

}  // namespace

cChainEnd RunChain(const std::vector<std::string>& args, const cMessages& messages,
                   const cEndingSignals& signals) {
  const cParsedArguments parsed = ParseChainArguments(args);
  // The help text goes to standard output with exit 0. A usage fault writes its text and the usage
  // to standard error with exit 2, before any check runs.
  const std::string usage = ChainUsage(messages.name());
  if (parsed.kind == cParsedArguments::cKind::kHelp) {
    (void)WriteAllBytes(messages.out_fd(), usage);
    return cChainEnd{};
  }
  if (parsed.kind == cParsedArguments::cKind::kUsage) {
    if (!parsed.fault.empty()) messages.Say(parsed.fault);
    (void)WriteAllBytes(messages.err_fd(), usage);
    return kNothingRan;
  }
  return cChainRun(messages, signals).Run(parsed.run);
}
