#include "common/program_frame.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>

#include "common/keywords.h"
#include "common/out_of_memory.h"
#include "common/platform/files_in_flight.h"
#include "common/platform/memory_budget.h"
#include "common/platform/memory_use.h"
#include "common/project_check.h"
#include "common/project_file.h"

std::string UsageText(const cProgram& program) {
  std::string text = "usage: " + program.name;
  for (const std::string& arg : program.arg_names) text += " " + arg;
  text += "\n" + program.summary + "\n";
  return text;
}

namespace {

// Arguments 1..n of the command line; a missing last one reads as empty.
// Nothing when two or more are missing, or the output project (argument 2)
// is missing or empty: the step would run only to find nothing to save to.
std::optional<std::vector<std::string>> TakeArguments(const cProgram& program, int argc,
                                                      const char* const* argv) {
  const size_t wanted = program.arg_names.size();
  const size_t given = argc > 0 ? static_cast<size_t>(argc - 1) : 0;
  if (given + 1 < wanted) return std::nullopt;
  std::vector<std::string> args;
  for (size_t i = 0; i < wanted; ++i) args.push_back(i < given ? argv[i + 1] : "");
  if (args.size() > 1 && args[1].empty()) return std::nullopt;
  return args;
}

int Report(const Status& status, std::ostream& out, std::ostream& err) {
  out << status.out();
  out.flush();
  err << status.err();
  err.flush();
  return status.exit_code();
}

// In builds with checks, a project that fails its consistency check after
// the load or the step is an internal failure, and nothing is saved.
Status CheckAfter(const cProgram& program, const cProject& prj, const char* what) {
  if (!kChecksOn) return Status::Ok();
  const std::optional<std::string> wrong = CheckProject(prj);
  if (!wrong) return Status::Ok();
  return Status::Error(
      kExitInternal,
      program.name + ": internal error: inconsistent project after " + what + ": " + *wrong + "\n");
}

int RunSteps(const cProgram& program, const std::vector<std::string>& args, const cStep& step,
             std::ostream& out, std::ostream& err) {
  cProject prj;
  out << program.name << " st:\n";
  out.flush();
  // A save that cannot happen is found before the load and the step's work.
  std::optional<cSaveTarget> target;
  Status status = cPrjCtrl::OpenProjectSaveTarget(args[1], &target);
  if (status.ok() && program.open_outputs) status = program.open_outputs(args);
  if (status.ok() && program.check_inputs) status = program.check_inputs(args);
  if (status.ok()) status = cPrjCtrl::Load_PrjFile(prj, args[0], err);
  if (status.ok()) status = CheckAfter(program, prj, "the load");
  if (!status.ok()) return Report(status, out, err);
  status = step(prj, cRunContext{args, out, err});
  if (!status.ok() && !status.run_goes_on()) return Report(status, out, err);
  if (const Status check = CheckAfter(program, prj, "the step"); !check.ok()) {
    return Report(check, out, err);
  }
  const int step_exit = Report(status, out, err);
  prj.params.SetData(kw::PSD_ + program.name, kw::PASSED);
  status = cPrjCtrl::Save_PrjFile(prj, *target);
  if (!status.ok()) return Report(status, out, err);
  out << program.name << " ed:\n";
  out.flush();
  return step_exit;
}

}  // namespace

int RunProgram(const cProgram& program, int argc, const char* const* argv, const cStep& step,
               std::ostream& out, std::ostream& err) {
  // A write beyond the file size limit then fails like any other write, and
  // the save removes its new file, instead of the signal ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  RemoveFilesInFlightOnInterrupt();
  const std::optional<std::vector<std::string>> args = TakeArguments(program, argc, argv);
  if (!args) {
    err << UsageText(program);
    return kExitUsage;
  }
  if (program.check_args) {
    if (const std::optional<std::string> wrong = program.check_args(*args)) {
      err << program.name << ": " << *wrong << '\n' << UsageText(program);
      return kExitUsage;
    }
  }
  uint64_t budget = cMemoryUse::kNoBudget;
  const Status chosen =
      ChooseMemoryBudget(std::getenv(kMemoryLimitVariable), ReadSystemFile, &budget);
  if (!chosen.ok()) {
    err << program.name << ": " << chosen.err();
    return chosen.exit_code();
  }
  cMemoryUse::SetBudget(budget);
  try {
    return RunSteps(program, *args, step, out, err);
  } catch (const std::bad_alloc& e) {
    // The run's memory is given back by now; lifting the budget leaves room
    // for the message whatever is still held.
    cMemoryUse::SetBudget(cMemoryUse::kNoBudget);
    err << OutOfMemoryMessage(program.name, e, budget);
  } catch (const std::exception& e) {
    err << program.name << ": internal error: " << e.what() << '\n';
  } catch (...) {
    err << program.name << ": internal error\n";
  }
  return kExitInternal;
}
