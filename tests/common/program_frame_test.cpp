/*
 * Tests RunProgram, the frame that checks the arguments and the memory budget, reads the input
 * project, runs a step, adds a pass mark and writes the output project. Run feeds it a fake argv
 * and captures its standard output and error in two streams. Exit codes seen here are 0 on
 * success, 1 for read, write or step failures, 2 for a command line or memory limit that is
 * refused, and 3 for internal failures and exhausted memory. Each failing case lists the folder's
 * files afterwards to show that nothing was written.
 */
#include "common/program_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/out_of_memory.h"
#include "common/platform/memory_use.h"
#include "common/project_check.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Name, description and argument names; the usage text is built from these.
const cProgram kProgram{"QM_Test", "Tests the frame.", {"PROJECT_IN", "PROJECT_OUT"}};

class ProgramFrameTest : public TempFolderTest {
 protected:
  // Runs `program` with the given arguments after the program path.
  int Run(const std::vector<std::string>& args, const cStep& step = NoStep,
          const cProgram& program = kProgram) {
    // argv[0] is a fixed program path, and the given arguments follow it, as on a real command
    // line.
    std::vector<const char*> argv{"/bin/prog"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Both streams are emptied so each run's output is checked alone.
    out_.str("");
    err_.str("");
    return RunProgram(program, static_cast<int>(argv.size()), argv.data(), step, out_, err_);
  }

  static Status NoStep(cProject&, const cRunContext&) { return Status::Ok(); }

  // The frame sets the process's memory budget: none again after each test.
  void TearDown() override {
    // The frame reads QM_MEMORY_LIMIT and sets a process-wide budget, so both are reset so that no
    // test leaks its limit into the next.
    unsetenv("QM_MEMORY_LIMIT");
    cMemoryUse::SetBudget(cMemoryUse::kNoBudget);
    TempFolderTest::TearDown();
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(ProgramFrameTest, RunWritesProgressLinesAndPassMark) {
  WriteFile("in.qmp", "[PP_]CAT:Z,VAL:z,;\n");
  EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp")}), 0);
  // "st:" and "ed:" mark the start and the end of the run; stderr names the opened project.
  EXPECT_EQ(out_.str(), "QM_Test st:\nQM_Test ed:\n") << err_.str();
  EXPECT_EQ(err_.str(), "opened " + Path("in.qmp") + "\n");
  // The pass mark is appended as a new unit (InfoNumber 1, CAT PSD_ plus the program name, VAL
  // PASSED, ACT NotHit) after the input's unit.
  EXPECT_EQ(ReadFile("out.qmp"),
            "\n"
            "[PP_]UnitACT:NON,InfoNumber:0,ACT:NON,CAT:Z,VAL:z,;\n"
            "[PP_]UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:PSD_QM_Test,VAL:PASSED,;\n"
            "\n\n\n\n\n\n\n");
}

TEST_F(ProgramFrameTest, SecondRunKeepsOnePassMarkAtItsFirstPlace) {
  // An old pass mark comes first with ACT a. After two runs there is still one mark, in its first
  // place, keeping ACT a, with VAL PASSED.
  WriteFile("p.qmp", "[PP_]CAT:PSD_QM_Test,VAL:old,ACT:a,;\n[PP_]CAT:Z,VAL:z,;\n");
  ASSERT_EQ(Run({Path("p.qmp"), Path("p.qmp")}), 0);
  ASSERT_EQ(Run({Path("p.qmp"), Path("p.qmp")}), 0);
  EXPECT_EQ(ReadFile("p.qmp"),
            "\n"
            "[PP_]UnitACT:NON,InfoNumber:0,ACT:a,CAT:PSD_QM_Test,VAL:PASSED,;\n"
            "[PP_]UnitACT:NON,InfoNumber:1,ACT:NON,CAT:Z,VAL:z,;\n"
            "\n\n\n\n\n\n\n");
  // Only p.qmp remains, so a run that writes over its own input leaves no side files behind.
  EXPECT_EQ(Files(), std::vector<std::string>{"p.qmp"});
}

TEST_F(ProgramFrameTest, MissingProjectStartsEmpty) {
  // A missing input is an empty project: no "opened" line, and the output holds just the pass
  // mark.
  EXPECT_EQ(Run({Path("none.qmp"), Path("out.qmp")}), 0);
  EXPECT_EQ(out_.str(), "QM_Test st:\nQM_Test ed:\n") << err_.str();
  EXPECT_EQ(err_.str().find("opened"), std::string::npos);
  EXPECT_EQ(ReadFile("out.qmp"),
            "\n[PP_]UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:PSD_QM_Test,VAL:PASSED,;\n"
            "\n\n\n\n\n\n\n");
}

// A project that exists but cannot be read is no new project: the run stops
// before the step and nothing is written, also when it is the output too.
TEST_F(ProgramFrameTest, UnreadableProjectIsNeverReplaced) {
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  WriteFile("file", "x");
  // Four kinds of path that exist but are no readable file, each with the reason the error line
  // must show.
  const std::pair<std::string, std::string> cases[] = {
      {Path("folder"), "Is a directory"},
      {Path("fifo"), "not a regular file"},
      {"/dev/null", "not a regular file"},
      {Path("file/inside"), "Not a directory"},
  };
  bool ran = false;
  const cStep step = [&](cProject&, const cRunContext&) {
    ran = true;
    return Status::Ok();
  };
  for (const auto& [in, reason] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(Run({in, Path("out.qmp")}, step), 1);
    EXPECT_EQ(out_.str(), "QM_Test st:\n");
    EXPECT_EQ(err_.str(), "cannot read project file " + in + ": " + reason + "\n");
  }
  // With the unreadable folder as output too, it is left in place and stays empty.
  EXPECT_EQ(Run({Path("folder"), Path("folder")}, step), 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(Files(), (std::vector<std::string>{"fifo", "file", "folder"}));
  EXPECT_TRUE(fs::is_empty(Path("folder")));
}

// Two missing arguments, or a missing or empty output project, give the
// usage before the step runs.
TEST_F(ProgramFrameTest, MissingArgumentsOrOutputGiveTheUsage) {
  bool ran = false;
  const cStep step = [&](cProject&, const cRunContext&) {
    ran = true;
    return Status::Ok();
  };
  WriteFile("in.qmp", "");
  // No arguments, one argument, or an empty output path all give the usage and exit 2.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {Path("in.qmp")}, {Path("in.qmp"), ""}}) {
    SCOPED_TRACE(args.size());
    EXPECT_EQ(Run(args, step), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "usage: QM_Test PROJECT_IN PROJECT_OUT\nTests the frame.\n");
    // UsageText must give the same text the frame prints.
    EXPECT_EQ(err_.str(), UsageText(kProgram));
  }
  fs::remove(Path("in.qmp"));

  const cProgram three{"QM_Three", "Three.", {"IN", "OUT", "FILE"}};
  // Two missing arguments give the usage even for a three-argument program; only one missing is
  // tolerated (see the next test).
  EXPECT_EQ(Run({Path("in.qmp")}, step, three), 2);
  EXPECT_EQ(err_.str(), "usage: QM_Three IN OUT FILE\nThree.\n");
  EXPECT_FALSE(ran);
  EXPECT_TRUE(Files().empty());
}

// A program's own check of its arguments runs before anything is read or
// written, and a refused command line reads like a missing argument.
TEST_F(ProgramFrameTest, ProgramsArgumentCheckRefusesBeforeTheRun) {
  cProgram checked{"QM_Checked", "Checked.", {"IN", "OUT", "N"}};
  // With only two arguments given, args[2] still reads as empty, as the expected message "\"\" is
  // not 7" shows, so the check may index all declared arguments.
  checked.check_args = [](const std::vector<std::string>& args) -> std::optional<std::string> {
    if (args[2] == "7") return std::nullopt;
    return "\"" + args[2] + "\" is not 7";
  };
  bool ran = false;
  const cStep step = [&](cProject&, const cRunContext&) {
    ran = true;
    return Status::Ok();
  };
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {Path("in.qmp"), Path("out.qmp"), "8"}, {Path("in.qmp"), Path("out.qmp")}}) {
    const std::string given = args.size() > 2 ? args[2] : "";
    SCOPED_TRACE(given);
    EXPECT_EQ(Run(args, step, checked), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(),
              "QM_Checked: \"" + given + "\" is not 7\nusage: QM_Checked IN OUT N\nChecked.\n");
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(Files().empty());
  // The accepted value lets the step run and the run succeed.
  EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp"), "7"}, step, checked), 0);
  EXPECT_TRUE(ran);
}

TEST_F(ProgramFrameTest, OneMissingArgumentReadsEmpty) {
  const cProgram three{"QM_Three", "Three.", {"IN", "OUT", "FILE"}};
  std::vector<std::string> seen;
  const cStep step = [&](cProject&, const cRunContext& ctx) {
    seen = ctx.args;
    return Status::Ok();
  };
  // The missing third argument reaches the step as an empty string.
  EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp")}, step, three), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{Path("in.qmp"), Path("out.qmp"), ""}));

  // Extra arguments are not handed on.
  EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp"), "f", "extra"}, step, three), 0);
  // Arguments past the declared three are dropped.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ProgramFrameTest, FailuresWriteNoProject) {
  struct Case {
    const char* name;
    std::string in_bytes;
    cStep step;
    int exit;
    std::string out, err;
  } cases[] = {
      {"unreadable section", "[UL_]UnitNumber:abc,CAT:A,VAL:1,;\n", NoStep, 1, "QM_Test st:\n",
       "Error: [cCon2File::Text(cUnit *u)] *** error  異常発生\n"},
      {"failing step", "",
       [](cProject&, const cRunContext&) { return Status::Error(1, "step err\n", "step out\n"); },
       1, "QM_Test st:\nstep out\n", "opened IN\nstep err\n"},
      {"internal failure", "",
       [](cProject&, const cRunContext&) -> Status { throw std::runtime_error("boom"); }, 3,
       "QM_Test st:\n", "opened IN\nQM_Test: internal error: boom\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("in.qmp", c.in_bytes);
    EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp")}, c.step), c.exit);
    EXPECT_EQ(out_.str(), c.out);
    std::string err = c.err;
    // "opened " is 7 characters, so replace(7, 2, ...) puts the input's path in place of "IN".
    if (err.rfind("opened IN", 0) == 0) err.replace(7, 2, Path("in.qmp"));
    EXPECT_EQ(err_.str(), err);
    // Only the input remains: no output project is written for any of these failures.
    EXPECT_EQ(Files(), std::vector<std::string>{"in.qmp"});
  }
}

// Memory past the budget, or refused by the system, ends the run with one
// line that names the budget (and what the step had done) and exit code 3,
// and nothing is written.
TEST_F(ProgramFrameTest, ExhaustedMemoryEndsTheRunWithItsLine) {
  // "3G" means 3 × 2^30 = 3221225472 bytes, the figure both messages name.
  ASSERT_EQ(setenv("QM_MEMORY_LIMIT", "3G", 1), 0);
  const struct {
    const char* name;
    cStep step;
    std::string err;
  } cases[] = {
      {"budget",
       [](cProject&, const cRunContext&) -> Status {
         // The progress text set on the exception appears in the message ahead of the budget.
         cOutOfMemory e(cOutOfMemory::cCause::kBudget);
         e.SetProgress("after finding 7 paths");
         throw e;
       },
       "QM_Test: out of memory: after finding 7 paths, the program reached its memory budget of "
       "3.0 GiB (3221225472 bytes); set QM_MEMORY_LIMIT (bytes, or with K, M or G) to change "
       "it\n"},
      {"system", [](cProject&, const cRunContext&) -> Status { throw std::bad_alloc(); },
       "QM_Test: out of memory: the system refused more memory before the program reached its "
       "memory budget of 3.0 GiB (3221225472 bytes)\n"},
  };
  WriteFile("in.qmp", "[PP_]CAT:Z,VAL:z,;\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp")}, c.step), 3);
    EXPECT_EQ(out_.str(), "QM_Test st:\n");
    EXPECT_EQ(err_.str(), "opened " + Path("in.qmp") + "\n" + c.err);
    EXPECT_EQ(Files(), std::vector<std::string>{"in.qmp"});
  }
}

// QM_MEMORY_LIMIT is the budget of the run; a value that gives none is
// refused like a command line that cannot be run, before anything is read.
TEST_F(ProgramFrameTest, MemoryLimitSetsTheBudgetOrIsRefusedFirst) {
  WriteFile("in.qmp", "[PP_]CAT:Z,VAL:z,;\n");
  size_t budget = 0;
  const cStep note_budget = [&](cProject&, const cRunContext&) {
    budget = cMemoryUse::Budget();
    return Status::Ok();
  };
  ASSERT_EQ(setenv("QM_MEMORY_LIMIT", "96M", 1), 0);
  EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp")}, note_budget), 0) << err_.str();
  // "96M" gives 96 × 2^20 = 100663296 bytes as the budget the step sees.
  EXPECT_EQ(budget, size_t{96} << 20);

  ASSERT_EQ(setenv("QM_MEMORY_LIMIT", "2GB", 1), 0);
  budget = 0;
  // "2GB" is refused with exit 2 before the step runs, so budget stays 0 and new.qmp is never
  // made.
  EXPECT_EQ(Run({Path("in.qmp"), Path("new.qmp")}, note_budget), 2);
  EXPECT_EQ(budget, 0u);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(),
            "QM_Test: QM_MEMORY_LIMIT must be a number of bytes, with an optional K, M or G "
            "(times 1024), not \"2GB\"\n");
  // out.qmp is the output of the first, accepted run.
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.qmp", "out.qmp"}));

  // A command line that cannot be run says so first.
  EXPECT_EQ(Run({Path("in.qmp")}, note_budget), 2);
  // With the bad limit still set, the refused command line is reported first, with the plain usage
  // text.
  EXPECT_EQ(err_.str(), UsageText(kProgram));
}

// With checks compiled in (the test builds), a step that leaves the
// project inconsistent is an internal failure, and nothing is written.
TEST_F(ProgramFrameTest, InconsistentProjectIsAnInternalFailure) {
  // kChecksOn tells whether the consistency check after the step is compiled in.
  if (!kChecksOn) GTEST_SKIP() << "built without checks";
  const cStep spoil = [](cProject& prj, const cRunContext&) {
    cUnitList path;
    // A fresh arena unit is put into a path without being added to the unit list, which the check
    // reports.
    path.Add(prj.arena.New());
    prj.paths.AddList(std::move(path));
    return Status::Ok();
  };
  // The missing input starts empty, so only the step's spoiling makes the project inconsistent;
  // exit code 3.
  EXPECT_EQ(Run({Path("none.qmp"), Path("out.qmp")}, spoil), 3);
  EXPECT_EQ(out_.str(), "QM_Test st:\n");
  EXPECT_NE(err_.str().find("QM_Test: internal error: inconsistent project after the step: a unit "
                            "of path 0 is no unit of the unit list\n"),
            std::string::npos)
      << err_.str();
  EXPECT_TRUE(Files().empty());
}

TEST_F(ProgramFrameTest, UnwritableOutputFails) {
  fs::create_directory(Path("folder"));
  // A target whose parent folder is missing, and a target that is a folder.
  const std::string targets[] = {Path("missing/out.qmp"), Path("folder")};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // The missing input starts empty, so the failure comes at the write, after the step; "ed:" is
    // never printed.
    EXPECT_EQ(Run({Path("in.qmp"), target}), 1);
    EXPECT_EQ(out_.str(), "QM_Test st:\n");
    EXPECT_NE(err_.str().find("cannot write project file " + target + ": "), std::string::npos)
        << err_.str();
    EXPECT_EQ(Files(), std::vector<std::string>{"folder"});
  }
}

TEST_F(ProgramFrameTest, AFailureThatLetsTheRunGoOnStillSaves) {
  const cStep step = [](cProject&, const cRunContext&) {
    // ErrorRunGoesOn still gives exit 1, but the run finishes, prints "ed:" and saves the project
    // with its pass mark.
    return Status::ErrorRunGoesOn(1, "cannot write page file x: reason\n");
  };
  EXPECT_EQ(Run({Path("in.qmp"), Path("out.qmp")}, step), 1);
  EXPECT_EQ(out_.str(), "QM_Test st:\nQM_Test ed:\n") << err_.str();
  EXPECT_NE(err_.str().find("cannot write page file x: reason\n"), std::string::npos) << err_.str();
  EXPECT_NE(ReadFile("out.qmp").find("PSD_QM_Test,VAL:PASSED"), std::string::npos);
}

}  // namespace
