/*
 * Tests cProjectScan, which is fed a project's text in pieces with Add and gives, at End, the
 * number of "[PL_]" path lines and whether a net line was seen. Each case is also fed cut at every
 * byte, so a tag or a line's end that falls across two pieces must count the same as when it is
 * whole. ScanProject does the same from a file descriptor, reading it in a buffer that is refilled
 * until the file ends.
 */
#include "chain/project_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/platform/unique_fd.h"
#include "tests/common/temp_folder.h"

namespace {

// The counts of `text` given whole, and given in pieces cut at every place
// (a tag or a net line's end may be split between two reads).
void ExpectCounts(const std::string& text, size_t paths, bool has_net) {
  // The cut runs from 0 to the full size, so one piece may be empty.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    cProjectScan scan;
    scan.Add(std::string_view(text).substr(0, cut));
    scan.Add(std::string_view(text).substr(cut));
    const cProjectCounts counts = scan.End();
    EXPECT_EQ(counts.paths, paths);
    EXPECT_EQ(counts.has_net, has_net);
  }
}

TEST(ProjectScanTest, CountsPathLinesAndFindsANetLineAsGrepDoes) {
  // A path line must begin with "[PL_]": text or a space before it, "[PL]" and an unfinished
  // "[PL_" do not count, while "[PL_]" alone and a last line without an end do. A net line begins
  // with "[UL_]" and ends with ",CAT:TYPE,VAL:Net,;" at its very end; a "\r" or space after that,
  // "Part", another tag, or the end on a following line do not count.
  const struct {
    std::string text;
    size_t paths;
    bool has_net;
  } cases[] = {
      {"\n", 0, false},
      {"", 0, false},
      {"[PL_]a\n[PL_]b\n[PL_]\n", 3, false},
      {"[PL_]a\n [PL_]b\nx[PL_]\n[PL]\n[PL_", 1, false},
      {"[PL_]last line without its end", 1, false},
      {"[UL_]UnitNumber:1,KEY:DEMO.GND,CAT:TYPE,VAL:Net,;\n", 0, true},
      {"[UL_],CAT:TYPE,VAL:Net,;\n", 0, true},
      {"[UL_]KEY:N,CAT:TYPE,VAL:Net,;", 0, true},
      {"[UL_]KEY:N,CAT:TYPE,VAL:Net,;\r\n", 0, false},
      {"[UL_]KEY:N,CAT:TYPE,VAL:Net,; \n", 0, false},
      {"[UL_]KEY:N,CAT:TYPE,VAL:Part,;\n", 0, false},
      {"[FL_]KEY:N,CAT:TYPE,VAL:Net,;\n", 0, false},
      {"[PL_]x,CAT:TYPE,VAL:Net,;\n[UL_]a\n", 1, false},
      {"[UL_]a\n,CAT:TYPE,VAL:Net,;\n", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectCounts(c.text, c.paths, c.has_net);
  }
}

using ProjectFileScanTest = TempFolderTest;

TEST_F(ProjectFileScanTest, ReadsAFileLargerThanItsBuffer) {
  std::string text;
  // Odd i gives a path line, so 200000 lines give 100000 path lines; the net line is last, so the
  // scan must read to the file's end.
  for (int i = 0; i < 200000; ++i) text += i % 2 ? "[PL_]path,with,some,units\n" : "[UL_]x\n";
  text += "[UL_]KEY:DEMO.VIN,CAT:TYPE,VAL:Net,;\n";
  WriteFile("p.qmp", text);
  const cFd fd(open(Path("p.qmp").c_str(), O_RDONLY));
  const cProjectCounts counts = ScanProject(fd.get());
  EXPECT_EQ(counts.paths, 100000u);
  EXPECT_TRUE(counts.has_net);
}

}  // namespace
