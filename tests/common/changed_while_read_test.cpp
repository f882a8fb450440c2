#include "common/changed_while_read.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/con_file.h"
#include "common/key_index.h"
#include "common/parallel.h"
#include "common/path_file.h"
#include "common/project_file.h"
#include "common/section_lines.h"
#include "common/unit_arena.h"
#include "common/unit_file.h"
#include "tests/test_names.h"

// Another process may write the project file while it loads. These tests
// change the bytes under the readers at the points between their passes,
// where the readers meet them: a change must end the load as a changed file,
// never make a reader cut a line out of bounds or write past its table
// (which the sanitizer builds report).

namespace {

// The lines of `text` tagged `tag`, as the project reader sorts them.
cSectionLines SectionOf(std::string_view text, std::string_view tag) {
  cSectionLines lines(tag);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (text.substr(start, 5) == tag) lines.Add(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// A change of bytes in place, as another process makes it: the file keeps
// its size.
using Change = std::function<void(std::string& text)>;

// Overwrites the first `find` after byte `from` with `put`, of the same
// length.
void Put(std::string& text, std::string_view find, std::string_view put, size_t from = 0) {
  const size_t at = text.find(find, from);
  ASSERT_NE(at, std::string::npos) << find;
  ASSERT_EQ(find.size(), put.size());
  text.replace(at, put.size(), put);
}

// Overwrites the first `find` in each of the last `lines` lines that hold
// one with `put`: changes near the end of the file, a line apart.
void PutNearEnd(std::string& text, std::string_view find, std::string_view put, size_t lines) {
  ASSERT_EQ(find.size(), put.size());
  size_t at = text.size();
  for (size_t done = 0; done < lines; ++done) {
    at = text.rfind(find, at - 1);
    ASSERT_NE(at, std::string::npos) << find;
    text.replace(at, put.size(), put);
  }
}

// Reads all lines of `lines`, cut into `pieces` groups where lines differ.
void ReadInGroups(const cSectionLines& lines, size_t pieces) {
  const auto differ = [](std::string_view prev, std::string_view line) { return prev != line; };
  for (const cSectionLines& group : lines.Split(pieces, differ)) {
    for (std::string_view line : group) EXPECT_FALSE(line.empty());
  }
}

TEST(ChangedWhileReadTest, LinesCutAgainThatNoLongerHoldEndTheReading) {
  const std::string text =
      "[UL_]UnitNumber:0,CAT:A,VAL:1,;\n"
      "[UL_]UnitNumber:0,CAT:B,VAL:22,;\r\n"
      "[CL_]KEY_A:a,KEY_B:b,;\n"
      "[UL_]UnitNumber:1,CAT:C,VAL:3,;\n"
      "[UL_]x\n"
      "[UL_]UnitNumber:2,CAT:D,VAL:4,;";
  struct Case {
    const char* name;
    Change change;
  } cases[] = {
      {"a line feed leaves a rest shorter than a tag",
       [](std::string& t) { Put(t, "22,;", "22\n;"); }},
      {"a line feed leaves a rest without the tag",
       [](std::string& t) { Put(t, "CAT:C", "\nAT:C"); }},
      {"a line feed ends the last line early",
       [](std::string& t) { Put(t, "[UL_]UnitNumber:2", "[UL_]\nnitNumber:2"); }},
      {"a carriage return leaves the tag alone", [](std::string& t) { Put(t, "x\n", "\r\n"); }},
      {"another section's tag",
       [](std::string& t) { Put(t, "[UL_]UnitNumber:1", "[PL_]UnitNumber:1"); }},
      {"zeros, as a cut mapped file reads",
       [](std::string& t) { t.replace(40, t.size() - 40, t.size() - 40, '\0'); }},
  };
  for (const Case& c : cases) {
    std::string changed = text;
    const cSectionLines lines = SectionOf(changed, "[UL_]");
    c.change(changed);
    for (size_t pieces = 1; pieces <= 5; ++pieces) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(pieces) + " pieces");
      EXPECT_THROW(ReadInGroups(lines, pieces), cChangedWhileRead);
    }
  }
}

// A project of `units` pins; at 40,000 its "[UL_]", "[CL_]" and "[PL_]"
// sections each take a few megabytes, so that four workers read each of
// them in groups.
std::string Project(int units) {
  std::string ul, cl, pl;
  for (int u = 0; u < units; ++u) {
    const std::string key = Numbered("K", u), next = Numbered("K", (u * 7919 + 1) % units);
    const std::string head = "[UL_]UnitNumber:" + std::to_string(u) + ",UnitACT:NON,InfoNumber:";
    ul += head + "0,ACT:NotHit,CAT:KEY,VAL:" + key + ",;\n";
    ul += head + "1,ACT:NotHit,CAT:TYPE,VAL:Pin,;\n";
    cl += "[CL_]KEY_A:AAAAAAAAAA" + key + ",KEY_B:BBBBBBBBBB" + next + ",AGAIN:false,;\n";
    pl += "[PL_]PLKEY:" + key + ",PLKEY:" + next + ",PLKEY:" + key + ",PLKEY:" + next + ",;\n";
  }
  return "\n" + ul + "\n" + cl + "\n" + pl + "\n";
}

// Each reader that passes twice over its lines, with the bytes changed
// between its passes number `at` and `at` + 1, as the change comes in
// another process.
TEST(ChangedWhileReadTest, ReadersNoticeLinesThatChangedBetweenTheirPasses) {
  cWorkerCountForTests workers(4);
  const std::string project = Project(40000);
  cUnitArena arena;
  cUnitList units;  // for the paths' keys
  ASSERT_TRUE(cUL2File::Load(SectionOf(project, "[UL_]"), arena, units));
  const cKeyIndex index(units);
  using Read = std::function<void(const cSectionLines&, const cBetweenPasses&)>;
  const Read connections = [](const cSectionLines& lines, const cBetweenPasses& between) {
    cConList cons;
    cCon2File::Load(lines, cons, between);
  };
  struct Case {
    const char* name;
    const char* tag;
    Read read;
    int at;
    Change change;
  } cases[] = {
      {"connections: line feeds near the end after counting", "[CL_]", connections, 2,
       [](std::string& t) { PutNearEnd(t, ",KEY_B:", "\nKEY_B:", 200); }},
      {"connections: lines split in two tagged lines after counting", "[CL_]", connections, 2,
       [](std::string& t) { PutNearEnd(t, ",KEY_B:", "\n[CL_]:", 200); }},
      {"connections: lines joined after counting", "[CL_]", connections, 2,
       [](std::string& t) { PutNearEnd(t, ";\n[CL_]", "; [CL_]", 3); }},
      {"connections: a line feed after the split", "[CL_]", connections, 1,
       [](std::string& t) { PutNearEnd(t, "false,;\n", "false\n;\n", 1); }},
      {"units: unit numbers renamed after the split", "[UL_]",
       [&arena](const cSectionLines& lines, const cBetweenPasses& between) {
         cUnitList out;
         (void)cUL2File::Load(lines, arena, out, between);
       },
       1,
       [](std::string& t) {
         for (size_t at = 0; (at = t.find("UnitNumber", at)) != std::string::npos;) {
           t[at + 9] = 'R';
         }
       }},
      {"paths: a line feed after the split", "[PL_]",
       [&index](const cSectionLines& lines, const cBetweenPasses& between) {
         cULList out;
         cPath2File::Load(lines, index, out, between);
       },
       1, [](std::string& t) { PutNearEnd(t, ",;\n", "\n;\n", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = project;
    const cSectionLines lines = SectionOf(text, c.tag);
    ASSERT_GE(lines.SplitForReaders().size(), 2u);
    int passes = 0;
    EXPECT_THROW(c.read(lines,
                        [&] {
                          if (++passes == c.at) c.change(text);
                        }),
                 cChangedWhileRead);
    EXPECT_GE(passes, c.at);
  }
}

std::string Saved(const cProject& prj) {
  std::ostringstream out;
  cPrjCtrl::WriteProject(out, prj);
  return out.str();
}

// However the bytes change and between whichever passes: either the change
// came after the changed section was read and the load gives what the file
// held before, or the load fails as a changed file; right after the lines
// were sorted, before any section is read, it always fails.
TEST(ChangedWhileReadTest, ProjectChangedDuringTheLoadFailsAsChanged) {
  const std::string project = Project(200);
  std::string before;
  {
    cProject prj;
    std::ostringstream err;
    ASSERT_TRUE(cPrjCtrl::LoadProjectText(prj, project, "p.qmp", err).ok());
    before = Saved(prj);
  }
  struct Case {
    const char* name;
    Change change;
  } cases[] = {
      {"200 line feeds near the end, a line apart",
       [](std::string& t) { PutNearEnd(t, ",KEY_B:", "\nKEY_B:", 200); }},
      {"a unit line cut shorter than a tag",
       [](std::string& t) { Put(t, "Pin,;\n", "Pin\n;\n", t.size() / 4); }},
      {"a path line given a unit line's tag",
       [](std::string& t) { Put(t, "[PL_]", "[UL_]", t.size() / 2); }},
  };
  for (const Case& c : cases) {
    for (int at = 1;; ++at) {
      SCOPED_TRACE(std::string(c.name) + ", after pass " + std::to_string(at));
      std::string text = project;
      int passes = 0;
      cProject prj;
      std::ostringstream err;
      const Status status = cPrjCtrl::LoadProjectText(prj, text, "p.qmp", err, [&] {
        if (++passes == at) c.change(text);
      });
      if (passes < at) break;  // no pass came so late
      if (at == 1 || !status.ok()) {
        EXPECT_EQ(status.exit_code(), 1);
        EXPECT_EQ(status.err(), "cannot read project file p.qmp: changed while it was read\n");
      } else {
        EXPECT_TRUE(Saved(prj) == before);
      }
    }
  }
}

}  // namespace
