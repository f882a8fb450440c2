#include "common/project_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// The texts of the tables: a project line begins with a section tag,
// whatever follows; a text without one is a project only when it holds
// nothing but blanks and line ends. A byte-order mark at the start does not
// count, nor anywhere else.
struct cTextCase {
  const char* name;
  std::string text;
  bool has_project_line;
  bool is_project_text;
};

const cTextCase kTextCases[] = {
    {"empty", "", false, true},
    {"one line end", "\n", false, true},
    {"an empty project", "\n\n\n\n\n\n\n\n", false, true},
    {"blanks, tabs and carriage returns", " \t\r\n\r\n  \n\t", false, true},
    {"a form feed is no blank", "\n\f\n", false, false},
    {"parameter line", "\n[PP_]CAT:A,VAL:1,;\n", true, true},
    {"file line", "[FL_]x\n", true, true},
    {"unit line with CR LF", "[UL_]x\r\n", true, true},
    {"connection line", "[CL_]x\n", true, true},
    {"path line", "[PL_];\n", true, true},
    {"rule line", "[RL_]x\n", true, true},
    {"result line, last without a line feed", "\n\n[ARL]x", true, true},
    {"unknown lines around a project line", "my notes\n[UL_]CAT:A,VAL:1,;\nmore\n", true, true},
    {"the seven tags alone", "[PP_]\n[FL_]\n[UL_]\n[CL_]\n[PL_]\n[RL_]\n[ARL]\n", true, true},
    {"a tag alone, last without a line feed", "notes\n[RL_]", true, true},
    {"a tag and its CR LF", "[UL_]\r\n", true, true},
    {"a tag cut short", "[UL_", false, false},
    {"a tag not at the start", " [UL_]CAT:A,VAL:1,;\n", false, false},
    {"a tag in other case", "[ul_]CAT:A,VAL:1,;\n", false, false},
    {"a shorter tag", "[UL]CAT:A,VAL:1,;\n", false, false},
    {"a long line, then a project line", std::string(100000, 'x') + "\n[CL_]x\n", true, true},
    {"a byte-order mark before a project line", "\xEF\xBB\xBF[UL_]CAT:A,VAL:1,;\n", true, true},
    {"a byte-order mark before the tags", "\xEF\xBB\xBF[PP_]\n[ARL]\n", true, true},
    {"a byte-order mark and line ends", "\xEF\xBB\xBF\n\n", false, true},
    {"a byte-order mark alone", "\xEF\xBB\xBF", false, true},
    {"a byte-order mark cut short", "\xEF\xBB", false, false},
    {"a byte-order mark inside", "\n\xEF\xBB\xBF[UL_]x\n", false, false},
    {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[UL_]x\n", false, false},
    {"a netlist", "$PACKAGES\nRES ! 10k ; R1\n$NETS\nVCC ; R1.1\n$END\n", false, false},
    {"a table", "Ref,Value,Model\r\nR1,4.7k,RC0603\r\n", false, false},
    {"a tagged file", "[#] pins\n[>]KEY:N.U1.1,;IOTYPE:Out,;\n[&]KeyA:a,KeyB:b,;\n", false, false},
};

TEST(ProjectTextTest, ProjectLinesAndProjectTexts) {
  for (const cTextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasProjectLine(c.text), c.has_project_line);
    EXPECT_EQ(IsProjectText(c.text), c.is_project_text);
  }
}

// A text judged in pieces gets the verdict of the whole, wherever it is
// cut: inside a byte-order mark, a tag or a line end.
TEST(ProjectTextTest, PiecesGetTheVerdictOfTheWhole) {
  for (const cTextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    for (const size_t size : {1, 2, 3, 4, 7}) {
      cProjectTextCheck check;
      for (size_t at = 0; at < c.text.size(); at += size) {
        check.Add(std::string_view(c.text).substr(at, size));
      }
      check.End();
      EXPECT_EQ(check.has_project_line(), c.has_project_line) << "pieces of " << size;
      EXPECT_EQ(check.may_be_a_project(), c.is_project_text) << "pieces of " << size;
    }
  }
}

// A file is judged from its descriptor; one that cannot be read is not
// judged.
TEST(ProjectTextTest, AFileIsJudgedFromItsDescriptor) {
  char name[] = "/tmp/qm-text-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  const std::string netlist = "$PACKAGES\nRES ! 10k ; R1\n";
  ASSERT_EQ(pwrite(fd, netlist.data(), netlist.size(), 0), static_cast<ssize_t>(netlist.size()));
  EXPECT_FALSE(FileMayBeAProject(fd));
  close(fd);
  const int folder = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  EXPECT_TRUE(FileMayBeAProject(folder));
  close(folder);
}

}  // namespace
