/*
 * Checks CheckProject, which returns no value for a consistent project and otherwise one message
 * naming a broken link. Both tests load the same small project text. One confirms that the loaded
 * project passes, also after a key-only connection is added and its paths are simplified. The
 * other spoils one link per case and expects that case's exact message.
 */
#include "common/project_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "common/project_file.h"
#include "common/unit.h"

namespace {

// A part with two pins on a net, a connection to a key that names no unit,
// a path handed to the part's first pin, and a pass mark.
const char kProject[] =
    "[PP_]CAT:PSD_QM_X,VAL:PASSED,;\n"
    "[UL_]UnitNumber:0,CAT:TYPE,VAL:Ref,;\n[UL_]UnitNumber:0,CAT:KEY,VAL:U1,;\n"
    "[UL_]UnitNumber:1,CAT:TYPE,VAL:Pin,;\n[UL_]UnitNumber:1,CAT:KEY,VAL:U1.1,;\n"
    "[UL_]UnitNumber:1,CAT:DEVKEY,VAL:U1,;\n"
    "[UL_]UnitNumber:2,CAT:TYPE,VAL:Pin,;\n[UL_]UnitNumber:2,CAT:KEY,VAL:U1.2,;\n"
    "[UL_]UnitNumber:2,CAT:DEVKEY,VAL:U1,;\n"
    "[UL_]UnitNumber:3,CAT:TYPE,VAL:Net,;\n[UL_]UnitNumber:3,CAT:KEY,VAL:N,;\n"
    "[CL_]KEY_A:N,KEY_B:U1.1,;\n[CL_]KEY_A:N,KEY_B:U1.2,;\n[CL_]KEY_A:N,KEY_B:gone,;\n"
    "[PL_]PLKEY:U1,PLKEY:U1.1,PLKEY:N,;\n";

class ProjectCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream err;
    ASSERT_TRUE(cPrjCtrl::LoadProjectText(prj_, kProject, "p", err).ok());
    // The cases below index objects 0 and 1, pins 0 and 1 of each, and path 0 of pin 0 of object
    // 0, so SetUp stops early if loading no longer yields them.
    ASSERT_EQ(prj_.objects.size(), 2u);
    ASSERT_EQ(prj_.objects[0].pins[0].paths.size(), 1u);
  }
  cProject prj_;
};

TEST_F(ProjectCheckTest, LoadedProjectIsConsistent) {
  // No value means no fault; any string is the message for a broken link.
  EXPECT_EQ(CheckProject(prj_), std::nullopt);
  // Connections held by keys only, as an import step adds them, are too,
  // and so is a filtered path list.
  prj_.cons.Add(nullptr, nullptr, "U1", "N");
  prj_.paths = prj_.paths.SimplifyPaths();
  EXPECT_EQ(CheckProject(prj_), std::nullopt);
}

TEST_F(ProjectCheckTest, FindsBrokenLinks) {
  // Lives on the stack, outside the project's arena and unit list, so any pointer to it is a link
  // the check must report.
  cUnit stray;
  struct Case {
    const char* name;
    std::function<void(cProject&)> spoil;
    std::string wrong;
  } cases[] = {
      {"connection end outside the list", [&](cProject& p) { p.cons[1].B = &stray; },
       "end B of connection 1 is no unit of the unit list"},
      {"connection with one end", [&](cProject& p) { p.cons[0].A = nullptr; },
       "connection 0 has one end only"},
      {"path unit outside the list", [&](cProject& p) { p.paths[0].Add(&stray); },
       "a unit of path 0 is no unit of the unit list"},
      {"pin's path unit outside the list",
       [&](cProject& p) { p.objects[0].pins[0].paths[0].Add(&stray); },
       "a unit of path 0 of pin 0 of object 0 is no unit of the unit list"},
      {"object unit outside the list", [&](cProject& p) { p.objects[1].data = &stray; },
       "the unit of object 1 is no unit of the unit list"},
      {"objects out of order",
       [&](cProject& p) { std::swap(p.objects[0].data, p.objects[1].data); },
       "object 1 is out of unit-list order"},
      {"pin without member", [&](cProject& p) { p.objects[0].pins.Add(&stray); },
       "object 0 has 3 pins for 2 members"},
      {"pin of another member",
       [&](cProject& p) { p.objects[1].pins[0].unit = p.objects[1].pins[1].unit; },
       "pin 0 of object 1 is not its member"},
  };
  // Each case loads a fresh project, so one spoiled link never carries into the next; its expected
  // message counts objects, pins, paths and connections from 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProject prj;
    std::ostringstream err;
    ASSERT_TRUE(cPrjCtrl::LoadProjectText(prj, kProject, "p", err).ok());
    c.spoil(prj);
    EXPECT_EQ(CheckProject(prj), c.wrong);
  }
}

}  // namespace
