/*
 * Checks cOtherFile::LoadOtherFile on files written to a temporary folder for each test. A line's
 * leading tag, when the heads string names it, sends its records to one container: unit records,
 * connections, added units, project parameters, or rule, os, or and tb lists. Each file read is
 * echoed whole to out between "<" and ">". Include cycles and depth overflow print messages to
 * err, while a file that cannot be opened fails the Status. Units are made in the arena given to
 * the reader, and ".qmxlib" files are unscrambled with a pass phrase before parsing.
 */
#include "import/other_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "import/library_file.h"
#include "record_text.h"

namespace {

namespace fs = std::filesystem;

// Every head the reader takes; a shorter string takes only the tags it names.
const std::string kAllHeads = "[+][$][&][@][>][os][or][tb][include]";

class OtherFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep folders of parallel runs and separate tests apart, and any
    // folder left by an earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           ("qm_other_file_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `bytes` to `name` under the test folder; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    // Binary mode writes the bytes unchanged, "\r\n" and scrambled data included; the temporary
    // stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  Status Load(const std::string& path, const std::string& heads) {
    // out_ and err_ collect text over every Load in one test.
    return reader_.LoadOtherFile(path, heads, out_, err_);
  }

  // The key and data text of every unit record, joined by " / ".
  std::string UnitRecords() const {
    std::string text;
    for (const cUnitList& pair : reader_.unitRecords) {
      text += (text.empty() ? "" : " / ") + ListText(pair);
    }
    return text;
  }

  fs::path dir_;
  cUnitArena arena_;
  cOtherFile reader_{arena_};
  std::ostringstream out_, err_;
};

// The "[#]" line and the one starting with a blank are skipped. The "/" in "1/4W" starts a comment
// that cuts the VALUE item before its closing. The last line "[>" has no record.
const std::string kMixed =
    "[#][>]A:commented,;\r\n"
    " [>]A:blank first,;\r\n"
    "[>]KEY:N.R1,;VALUE:1/4W,;\r\n"
    "[>]KEY:N.R2,;VALUE:10k,;\r\n"
    "[&]KeyA:N.U1.1,KeyB:N.R3.2,;\r\n"
    "[+]A:1,;B:2,;\r\n"
    "[$]PRJ : x,;\r\n"
    "[@]R:1,;\r\n"
    "[os][osCount]O:1,;\r\n"
    "[or]O:2,;\r\n"
    "[tb]T:3,;\r\n"
    "[>";

TEST_F(OtherFileTest, TakesEachAcceptedTagIntoItsContainer) {
  const std::string path = Write("mixed.txt", kMixed);
  ASSERT_TRUE(Load(path, kAllHeads).ok());
  // The echo holds the file as read, CRs and skipped lines too.
  EXPECT_EQ(out_.str(), "<" + kMixed + ">");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(UnitRecords(),
            ":NotHit{KEY=N.R1<NotHit>;} / :NotHit{KEY=N.R2<NotHit>;}|NotHit{VALUE=10k<NotHit>;}");
  EXPECT_EQ(ConsText(reader_.conList), "N.U1.1-N.R3.2");
  EXPECT_EQ(ListText(reader_.addedUnits), ":NotHit{A=1<NotHit>;}|NotHit{B=2<NotHit>;}");
  // The category loses its blank, while the value keeps the blank after ":".
  EXPECT_EQ(UnitText(reader_.prjParam), "{PRJ= x<NotHit>;}");
  ASSERT_EQ(reader_.ruleLists.size(), 1u);
  EXPECT_EQ(ListText(reader_.ruleLists[0]), ":NotHit{R=1<NotHit>;}");
  ASSERT_EQ(reader_.osLists.size(), 1u);
  EXPECT_EQ(ListText(reader_.osLists[0]), "[osCount]:NotHit{O=1<NotHit>;}");
  ASSERT_EQ(reader_.orLists.size(), 1u);
  // The "[or]" and "[tb]" lines make one list each; only the count is checked here.
  ASSERT_EQ(reader_.tbLists.size(), 1u);
}

TEST_F(OtherFileTest, HeadsSelectTheTagsTaken) {
  const std::string path = Write("mixed.txt", kMixed);
  // Two readers share the fixture's arena, and each takes only the tag it is given.
  cOtherFile units_only(arena_), cons_only(arena_);
  ASSERT_TRUE(units_only.LoadOtherFile(path, "[>]", out_, err_).ok());
  EXPECT_EQ(units_only.unitRecords.size(), 2u);
  EXPECT_TRUE(units_only.conList.empty());
  EXPECT_TRUE(units_only.addedUnits.empty());
  EXPECT_TRUE(units_only.prjParam.empty());
  EXPECT_TRUE(units_only.ruleLists.empty() && units_only.osLists.empty());

  ASSERT_TRUE(cons_only.LoadOtherFile(path, "[&]", out_, err_).ok());
  EXPECT_EQ(ConsText(cons_only.conList), "N.U1.1-N.R3.2");
  EXPECT_TRUE(cons_only.unitRecords.empty());
}

// The records' units live in the arena the reader is given, so lists that
// keep them outlive the reader.
TEST_F(OtherFileTest, UnitsOutliveTheReader) {
  const std::string path = Write("units.txt", "[+]KEY:N.X,;\n[>]KEY:N.R1,;VALUE:1,;\n");
  cUnitList added, record;
  {
    cOtherFile reader(arena_);
    ASSERT_TRUE(reader.LoadOtherFile(path, "[+][>]", out_, err_).ok());
    added.AddRange(reader.addedUnits);
    // The lists still read right after the reader is gone, because the units belong to arena_.
    record.AddRange(reader.unitRecords[0]);
  }
  EXPECT_EQ(ListText(added), ":NotHit{KEY=N.X<NotHit>;}");
  EXPECT_EQ(ListText(record), ":NotHit{KEY=N.R1<NotHit>;}|NotHit{VALUE=1<NotHit>;}");
}

TEST_F(OtherFileTest, FileThatCannotBeOpenedFailsWithTheReaderTexts) {
  const std::string path = (dir_ / "missing.txt").string();
  const Status status = Load(path, "[>]");
  // The Status carries both report texts. out_ gets no echo because nothing was read, and a folder
  // path fails the same way.
  EXPECT_EQ(status.exit_code(), kExitInputError);
  EXPECT_EQ(status.out(), "[_PFile2UA] *** error  入力ファイル(" + path + ")を開けません\n");
  EXPECT_EQ(status.err(), "Error: [_PFile2UA] *** error  入力ファイルを開けません\n");
  EXPECT_EQ(Load(dir_.string(), "[>]").exit_code(), kExitInputError);  // a folder
  EXPECT_EQ(out_.str(), "");
}

TEST_F(OtherFileTest, PathWithoutFileNameReadsNothing) {
  // An empty path and a folder path ending in "/" name no file, so Load succeeds having read
  // nothing.
  for (const std::string& path : {std::string(), dir_.string() + "/"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(Load(path, "[>]").ok());
  }
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(reader_.unitRecords.empty());
}

TEST_F(OtherFileTest, LibraryFileIsUnscrambledWithThePassPhrase) {
  const std::string plain = "[>]KEY:N.R1,;VALUE:10k,;\r\n[>]KEY:N.R2,;VALUE:22k,;";
  // The reader is built without a phrase and reads lowercase ".qmxlib" files with
  // kDefaultLibraryPassPhrase.
  const std::string scrambled = Buf2Enc(plain, kDefaultLibraryPassPhrase);
  ASSERT_TRUE(Load(Write("parts.qmxlib", scrambled), "[>]").ok());
  EXPECT_EQ(out_.str(), "<" + scrambled + ">");  // echoed as stored
  EXPECT_EQ(UnitRecords(),
            ":NotHit{KEY=N.R1<NotHit>;}|NotHit{VALUE=10k<NotHit>;} / "
            ":NotHit{KEY=N.R2<NotHit>;}|NotHit{VALUE=22k<NotHit>;}");

  // Another extension, even in other letter case, is plain text.
  cOtherFile upper(arena_);
  // The uppercase extension is read as plain text, so the scrambled bytes give no records.
  ASSERT_TRUE(upper.LoadOtherFile(Write("parts.QMXLIB", scrambled), "[>]", out_, err_).ok());
  EXPECT_TRUE(upper.unitRecords.empty());

  // A reader with another phrase reads files scrambled with it.
  cOtherFile other(arena_, "wxyz");
  const std::string path = Write("other.qmxlib", Buf2Enc(plain, "wxyz"));
  ASSERT_TRUE(other.LoadOtherFile(path, "[>]", out_, err_).ok());
  EXPECT_EQ(other.unitRecords.size(), 2u);
}

// A byte-order mark before the first line of each file read (the first, an
// included one, a library file's unscrambled text) is skipped; the echo
// keeps every byte as stored.
TEST_F(OtherFileTest, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string main_text = mark +
                                "[>]N:1,;\n"
                                "[include]FILEPATH:inc.txt,;\n"
                                "[include]FILEPATH:lib.qmxlib,;\n";
  const std::string inc_text = mark + "[>]N:2,;\n";
  // The mark is scrambled along with the text, so it is found and skipped only after unscrambling.
  const std::string lib_text = Buf2Enc(mark + "[>]N:3,;\n", kDefaultLibraryPassPhrase);
  const std::string main_path = Write("main.txt", main_text);
  Write("inc.txt", inc_text);
  Write("lib.qmxlib", lib_text);
  ASSERT_TRUE(Load(main_path, "[>][include]").ok());
  EXPECT_EQ(UnitRecords(), ":NotHit{N=1<NotHit>;} / :NotHit{N=2<NotHit>;} / :NotHit{N=3<NotHit>;}");
  EXPECT_EQ(out_.str(), "<" + main_text + "><" + inc_text + "><" + lib_text + ">");
}

TEST_F(OtherFileTest, IncludeReadsTheNamedFileInPlace) {
  // Included names are relative to the folder of the including file. A "/"
  // would start a comment, so a record names a file beside it.
  const std::string main_path = Write("sub/main.txt",
                                      "[>]N:1,;\n"
                                      "[include]FILEPATH :\tinc.txt,;\n"
                                      "[>]N:4,;\n");
  Write("sub/inc.txt", "[>]N:2,;\n[include]\tFILEPATH:deeper.txt,;\n");
  Write("sub/deeper.txt", "[>]N:3,;\n");
  // Records come in reading order, each include's records at its line: main's N:1, inc's N:2,
  // deeper's N:3, then main's N:4.
  ASSERT_TRUE(Load(main_path, "[>][include]").ok());
  EXPECT_EQ(UnitRecords(),
            ":NotHit{N=1<NotHit>;} / :NotHit{N=2<NotHit>;} / :NotHit{N=3<NotHit>;} / "
            ":NotHit{N=4<NotHit>;}");
  // Each file is echoed whole when it is read, so an included file's echo follows its includer's
  // rather than sitting at the include line.
  EXPECT_EQ(out_.str(),
            "<[>]N:1,;\n[include]FILEPATH :\tinc.txt,;\n[>]N:4,;\n>"
            "<[>]N:2,;\n[include]\tFILEPATH:deeper.txt,;\n><[>]N:3,;\n>");
  EXPECT_EQ(err_.str(), "");

  cOtherFile without(arena_);  // not asked for: the include line is ignored
  ASSERT_TRUE(without.LoadOtherFile(main_path, "[>]", out_, err_).ok());
  EXPECT_EQ(without.unitRecords.size(), 2u);
}

TEST_F(OtherFileTest, IncludeCycleIsSkippedWithAMessage) {
  const std::string a = Write("a.txt", "[>]N:a,;\n[include]FILEPATH:b.txt,;\n[>]N:a2,;\n");
  // b includes a, which is still being read, and then b itself. Both includes are skipped with a
  // message, reading goes on with a's N:a2, and the Status stays ok.
  Write("b.txt", "[>]N:b,;\n[include]FILEPATH:a.txt,;\n[include]FILEPATH:b.txt,;\n");
  ASSERT_TRUE(Load(a, "[>][include]").ok());
  EXPECT_EQ(UnitRecords(),
            ":NotHit{N=a<NotHit>;} / :NotHit{N=b<NotHit>;} / :NotHit{N=a2<NotHit>;}");
  const std::string dir = dir_.string() + "/";
  EXPECT_EQ(err_.str(), "Error: include cycle: " + dir +
                            "a.txt is already being read; include skipped\n"
                            "Error: include cycle: " +
                            dir + "b.txt is already being read; include skipped\n");
}

TEST_F(OtherFileTest, IncludesStopBeyondTheDepthLimit) {
  // Files f0 to f66 each include the next, with f0 at 0 includes down. f64 is read at
  // kMaxIncludeDepth and its include of f65 is refused, giving kMaxIncludeDepth + 1 records.
  const size_t files = cOtherFile::kMaxIncludeDepth + 3;
  std::string first;
  for (size_t i = 0; i < files; ++i) {
    std::string text = "[>]N:";
    text += std::to_string(i);
    text += ",;\n[include]FILEPATH:f";
    text += std::to_string(i + 1);
    text += ".txt,;\n";
    std::string name = "f";
    name += std::to_string(i);
    name += ".txt";
    const std::string path = Write(name, text);
    if (i == 0) first = path;
  }
  ASSERT_TRUE(Load(first, "[>][include]").ok());
  EXPECT_EQ(reader_.unitRecords.size(), cOtherFile::kMaxIncludeDepth + 1);
  EXPECT_EQ(err_.str(), "Error: include too deep: " + dir_.string() +
                            "/f65.txt lies more than 64 "
                            "includes down; include skipped\n");
}

TEST_F(OtherFileTest, MissingIncludedFileFailsAndKeepsEarlierRecords) {
  const std::string path = Write("main.txt", "[>]N:1,;\n[include]FILEPATH:gone.txt,;\n[>]N:2,;\n");
  // The failed open ends the whole load: N:1 stays, N:2 after the include is never read, and the
  // report names the path joined to the including file's folder.
  const Status status = Load(path, "[>][include]");
  EXPECT_EQ(status.exit_code(), kExitInputError);
  EXPECT_EQ(status.out(),
            "[_PFile2UA] *** error  入力ファイル(" + dir_.string() + "/gone.txt)を開けません\n");
  EXPECT_EQ(UnitRecords(), ":NotHit{N=1<NotHit>;}");
}

}  // namespace
