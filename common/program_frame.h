#pragma once
// The frame that every program runs around its own step: check the command
// line (the argument count, then the program's own check), announce the start, open the project
// of argument 2 for the save (checked now, held until the save) and the step's other outputs,
// check the links on the paths of the step's input files, load the project of argument 1, run
// the step, set the pass mark "PSD_" + name to "PASSED", save the project to argument 2,
// announce the end. Each program's main only names itself, its arguments and its step.
//
// The run keeps within its memory budget (memory_budget.h): QM_MEMORY_LIMIT,
// checked with the command line (a value that gives no budget is a command
// line that cannot be run), or the system's room. Memory past the budget, or
// refused by the system, ends the run with one line that begins with
// "PROGRAM: out of memory: " (out_of_memory.h) and exit code 3.
//
// Exit codes: 0 success; 1 an input cannot be read or the project cannot be
// written; 2 a command line that cannot be run; 3 an internal failure or
// exhausted memory. On
// any failure the project file is not written, except a step's failure that
// lets the run go on (Status::ErrorRunGoesOn): it is reported when the step
// returns, the project is saved, and the program ends with its exit code.
// A signal that ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE
// and the like) removes the new files of a save or page write in flight and
// ends the program by that signal.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/project.h"
#include "common/status.h"

// What is wrong with a program's arguments 1..n, or nothing when they can
// be run.
using cArgCheck = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

struct cProgram {
  std::string name;     // e.g. "QM_PathReduce"
  std::string summary;  // one line for the usage text
  // Arguments 1..n; the last may be left out (it reads as empty) unless it
  // is argument 2, the output project.
  std::vector<std::string> arg_names;
  // Checks the arguments before anything is read or written (optional). A
  // command line it refuses ends the run like a missing argument: its text
  // after the program name, then the usage text, on standard error, and
  // exit code 2.
  cArgCheck check_args = nullptr;
  // Opens what the step writes besides the project (optional), after the
  // project's save was checked and before the load, so that an output the
  // rules refuse costs no work. A status that is not ok ends the run with it.
  std::function<Status(const std::vector<std::string>&)> open_outputs = nullptr;
  // Checks the paths of the step's input files by the link rules of
  // path_walk.h (optional), after the outputs and before the load, so that
  // an input through a link the rules refuse costs no work. A status that
  // is not ok ends the run with it.
  std::function<Status(const std::vector<std::string>&)> check_inputs = nullptr;
};

// What a step is handed besides the project.
struct cRunContext {
  const std::vector<std::string>& args;  // arguments 1..n; args[0] is project in
  std::ostream& out;
  std::ostream& err;
};

using cStep = std::function<Status(cProject&, const cRunContext&)>;

// Runs the frame with the process's arguments; returns the exit code.
int RunProgram(const cProgram& program, int argc, const char* const* argv, const cStep& step,
               std::ostream& out, std::ostream& err);

// The usage text of `program`.
std::string UsageText(const cProgram& program);
