#include "chain/input_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"
#include "tests/common/user_text.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 1002;

class InputFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("board.net", "$PACKAGES\n$NETS\nGND ; U1.1\n$END\n");
    WriteFile("bom.csv", "Value,Ref,Model,Maker,Imp\n10k,R1,RC,Y,1\n");
    WriteFile("pins.qmx", "[>]KEY:DEMO.U1.1,;IOTYPE:Out,;\n");
  }
  // The faults of `inputs` (given in the folder `start`), one per line, with
  // their further lines after "+".
  std::string Faults(const std::vector<cInput>& inputs, const std::string& start) {
    std::string text;
    for (const cFault& fault : CheckInputs(inputs, start, &numbers_)) {
      text += fault.text + "\n";
      for (const std::string& more : fault.more) text += "+" + more + "\n";
    }
    return text;
  }
  std::vector<cInput> Demo() const {
    return {{cInputKind::kNetlist, Path("board.net")},
            {cInputKind::kTable, Path("bom.csv")},
            {cInputKind::kTagged, Path("pins.qmx")}};
  }

  std::string numbers_;
};

TEST_F(InputFilesTest, GoodInputsGiveTheTablesColumns) {
  EXPECT_EQ(Faults(Demo(), "/"), "");
  EXPECT_EQ(numbers_, "1 1 0 2 3 4");
}

// A FIFO (swapped in for the table by another user) is refused at once: it
// is opened without blocking and never read.
TEST_F(InputFilesTest, WhatIsNoRegularFileIsRefusedWithoutBlocking) {
  fs::remove(Path("bom.csv"));
  ASSERT_EQ(mkfifo(Path("bom.csv").c_str(), 0600), 0);
  fs::create_directory(Path("pins.qmx.d"));
  std::vector<cInput> inputs = Demo();
  inputs[2].given = Path("pins.qmx.d");
  EXPECT_EQ(Faults(inputs, "/"), "the bill of materials " + Path("bom.csv") +
                                     " is not a regular file\nthe tagged file " +
                                     Path("pins.qmx.d") + " is not a regular file\n");
}

// The faults of the reads come first, then those of the contents, each in
// the order of the inputs; a relative name is told with its folder.
TEST_F(InputFilesTest, EveryFaultIsToldInOrder) {
  WriteFile("bom.csv", "$NETS\n");
  const std::string start = dir_.string();
  const std::string here = fs::current_path();
  fs::current_path(dir_);
  const std::string faults = Faults({{cInputKind::kNetlist, "bom.csv"},
                                     {cInputKind::kTable, "board.net"},
                                     {cInputKind::kTagged, "pins.qmz"},
                                     {cInputKind::kConnections, Path("cons.qmx")},
                                     {cInputKind::kSymbols, ""}},
                                    start);
  fs::current_path(here);
  EXPECT_EQ(faults,
            "the tagged file pins.qmz does not exist (looked in " + start + ")\n" +
                "the connection file " + Path("cons.qmx") + " does not exist\n" +
                "the symbol file  does not exist (looked in " + start + ")\n" +
                "the bill of materials board.net lacks Ref, Value, Model, Maker and Imp in its "
                "first line: the table must begin with a header that names its columns Ref, "
                "Value, Model, Maker and Imp, each once, in any order and case, as "
                "\"Ref,Value,Model,Maker,Imp\" does (looked in " +
                start + ")\n");
}

TEST_F(InputFilesTest, AFileThisUserMayNotReadIsTold) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  chmod(Path("pins.qmx").c_str(), 0200);
  EXPECT_EQ(Faults(Demo(), "/"), "the tagged file " + Path("pins.qmx") + " cannot be read\n");
}

// In a team's folder, another member's link in place of an input is not
// followed: the file it leads to is not read.
TEST_F(InputFilesTest, AnotherUsersLinkInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "makes another user's link, which needs root";
  chmod(dir_.c_str(), 02770);
  fs::rename(Path("pins.qmx"), Path("mine.qmx"));
  fs::create_symlink(Path("mine.qmx"), Path("pins.qmx"));
  ASSERT_EQ(lchown(Path("pins.qmx").c_str(), kOther, kOther), 0);
  EXPECT_EQ(Faults(Demo(), "/"), "the tagged file " + Path("pins.qmx") + ": the link " +
                                     Path("pins.qmx") + " in the shared folder " + dir_.string() +
                                     " belongs to another user (" + UserText(kOther) +
                                     "): not followed\n");
}

}  // namespace
