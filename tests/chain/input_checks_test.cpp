/*
 * Tests the checks the chain runs on its input files before use. Every file must be UTF-8; UTF-16
 * and other encodings are told with an iconv command line. A netlist must hold the "$NETS" marker.
 * A bill of materials must have a header naming its five columns, and data lines that split as the
 * header does. Library files are checked after unscrambling with the pass phrase from the
 * environment. Told() flattens the returned faults into text, and builders such as Latin1Told and
 * Misread assemble the expected messages. SetNothingTest saves a project into a temporary folder
 * and checks whether a tagged file's keys reach any of its units.
 */
#include "chain/input_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chain/text_encoding.h"
#include "common/keywords.h"
#include "common/project.h"
#include "common/project_file.h"
#include "import/library_file.h"
#include "import/net_file.h"
#include "tests/common/temp_folder.h"

namespace {

// Defined at compile time; the tests that read the examples and fixtures find them under this
// root.
const std::string kSource = QM_SOURCE_DIR;

// Read in binary mode so that CRLF line ends and byte-order marks reach the checks unchanged; for
// a missing file the test fails naming the path, and an empty string is returned.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The faults as the chain tells them after "the WHAT NAME ": each problem on
// a line, each further line indented by two blanks.
std::string Told(const std::vector<cInputFault>& faults) {
  std::string told;
  for (const cInputFault& fault : faults) {
    told += fault.problem + "\n";
    for (const std::string& more : fault.more) told += "  " + more + "\n";
  }
  return told;
}

// UTF-16 with its byte-order mark, from ASCII `text`.
std::string Utf16(const std::string& text, bool big_endian) {
  // Big-endian puts the zero high byte before each ASCII byte, little-endian after it; each char
  // becomes exactly one code unit, which holds only for ASCII input.
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return bytes;
}

// `shown` is the tail of the iconv command, "input > output", which differs per file name.
std::string Utf16Told(const std::string& shown) {
  return "is UTF-16 (a Windows \"Unicode\" save), not UTF-8\n"
         "  convert it into a new file:\n"
         "  iconv -f UTF-16 -t UTF-8 " +
         shown + "\n";
}

// The line number appears twice, in the problem and in the "line N:" follow-up; `shown_line` must
// already be escaped as ShownLine escapes it.
std::string Latin1Told(size_t line, const std::string& shown_line, const std::string& iconv) {
  const std::string number = std::to_string(line);
  return "is not UTF-8: its line " + number + " holds bytes that are not UTF-8\n  line " + number +
         ": " + shown_line +
         "\n  convert it from its encoding, for example from Latin-1, into a new file:\n  " +
         iconv + "\n";
}

// Starts with a blank because it is appended right after "lacks X" or "names X twice".
const std::string kHeaderRule =
    " in its first line: the table must begin with a header that names its columns Ref, Value,"
    " Model, Maker and Imp, each once, in any order and case, as \"Ref,Value,Model,Maker,Imp\""
    " does\n";

const std::string kNoNets = "holds no \"$NETS\", the marker before its nets: is it a netlist?\n";

// A minimal netlist, also fed to the table check to show that a netlist given as a table fails on
// its header.
const std::string kNetlist = "$PACKAGES\nSOT223 ! LM1117 ; U1\n$NETS\nGND ; U1.1\n$END\n";

TEST(EncodingTest, Utf8IsTheOnlyEncodingTaken) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string told;
  } cases[] = {
      {"ASCII", "[>]KEY:DEMO.U1,;PinCount:4,;\n", ""},
      {"byte-order mark and CRLF", "\xEF\xBB\xBF[>]KEY:DEMO.U1,;\r\nx\r\n", ""},
      {"two, three and four bytes", "M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x8C\n",
       ""},
      {"UTF-16 LE", Utf16("[>]KEY:DEMO.U1,;\n", false), Utf16Told("pins.qmx > pins-utf8.qmx")},
      {"UTF-16 BE", Utf16("[>]KEY:DEMO.U1,;\n", true), Utf16Told("pins.qmx > pins-utf8.qmx")},
      {"Latin-1 in line 3", "[#] a\n[#] b\r\n[>]KEY:DEMO.V\xB5IN,;X:1,;\r\n[#] \xB5\n",
       Latin1Told(3, "[>]KEY:DEMO.V\\xB5IN,;X:1,;",
                  "iconv -f LATIN1 -t UTF-8 pins.qmx > pins-utf8.qmx")},
      {"Latin-1 in the last line without a line end", "a\nb\xE9",
       Latin1Told(2, "b\\xE9", "iconv -f LATIN1 -t UTF-8 pins.qmx > pins-utf8.qmx")},
      {"a sequence cut by the end", "ab\xE6\x97",
       Latin1Told(1, "ab\\xE6\\x97", "iconv -f LATIN1 -t UTF-8 pins.qmx > pins-utf8.qmx")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name pins.qmx yields the output name pins-utf8.qmx in every iconv suggestion.
    EXPECT_EQ(Told(TaggedFileFaults("pins.qmx", c.bytes)), c.told);
  }
}

// FirstNonUtf8 returns the offset where the first ill-formed sequence starts, or npos when there
// is none, the empty string included. For "a\xC0\x80" that is 1, the lead byte, not the byte where
// the fault shows; a sequence cut short reports its lead byte too.
TEST(EncodingTest, FirstNonUtf8FollowsTheTableOfWellFormedSequences) {
  struct Case {
    std::string text;
    size_t bad;
  } cases[] = {
      {"", std::string::npos},
      {"plain\x7F", std::string::npos},
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       std::string::npos},
      {"a\x80", 1},              // a lone continuation byte
      {"a\xC0\x80", 1},          // an overlong form of U+0000
      {"ab\xC1\xBF", 2},         // an overlong form of U+007F
      {"\xE0\x9F\xBF", 0},       // an overlong three-byte form
      {"\xED\xA0\x80", 0},       // a surrogate
      {"x\xF0\x8F\xBF\xBF", 1},  // an overlong four-byte form
      {"\xF4\x90\x80\x80", 0},   // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xE6\x97", 0},  // cut by the end
      {"\xC3(", 0},     // cut by another byte
  };
  for (const Case& c : cases) {
    // PrintToString escapes the bytes so that a failing case is readable in the trace.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(FirstNonUtf8(c.text), c.bad);
  }
}

TEST(EncodingTest, ShownLineEscapesWhatATerminalWouldNotShow) {
  // Valid multi-byte UTF-8 is kept as is, while control bytes (escape, tab) and bytes that are not
  // UTF-8 are written as \x with two uppercase hex digits.
  EXPECT_EQ(ShownLine("J2;M\xC3\xBCller;\x1B[2J;V\xB5IN\t1"),
            "J2;M\xC3\xBCller;\\x1B[2J;V\\xB5IN\\x091");
  // The cut counts characters, not bytes: 119 'a' plus a two-byte character make 120 characters,
  // so the line stops after that character with "..." and the character is never split.
  const std::string long_line = std::string(119, 'a') + "\xC3\xBC" + "rest";
  EXPECT_EQ(ShownLine(long_line), std::string(119, 'a') + "\xC3\xBC...");
  // A line of exactly 120 characters is shown whole, with no "...".
  EXPECT_EQ(ShownLine(std::string(120, 'a')), std::string(120, 'a'));
}

// IconvLine puts "-utf8" before the last extension of the file name only, so dots in folder names
// are ignored. A name without an extension, or one that is only a leading-dot name such as ".net",
// gets "-utf8" appended. Names with blanks or shell characters are single-quoted, with an inner
// quote written as '\'' so that "$HOME" is not expanded. A name starting with "-" gets "./" so
// iconv does not read it as an option.
TEST(EncodingTest, IconvLineNamesANewFileBesideTheOld) {
  struct Case {
    std::string shown;
    std::string line;
  } cases[] = {
      {"board.net", "iconv -f LATIN1 -t UTF-8 board.net > board-utf8.net"},
      {"/home/u/my.board/bom.v2.csv",
       "iconv -f LATIN1 -t UTF-8 /home/u/my.board/bom.v2.csv > /home/u/my.board/bom.v2-utf8.csv"},
      {"dir.d/netlist", "iconv -f LATIN1 -t UTF-8 dir.d/netlist > dir.d/netlist-utf8"},
      {".net", "iconv -f LATIN1 -t UTF-8 .net > .net-utf8"},
      {"my board.net", "iconv -f LATIN1 -t UTF-8 'my board.net' > 'my board-utf8.net'"},
      {"it's $HOME.csv",
       "iconv -f LATIN1 -t UTF-8 'it'\\''s $HOME.csv' > 'it'\\''s $HOME-utf8.csv'"},
      {"-v.net", "iconv -f LATIN1 -t UTF-8 ./-v.net > ./-v-utf8.net"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(IconvLine("LATIN1", c.shown), c.line);
  }
}

// "$NETS" counts anywhere, even inside a line. With both a bad encoding and no marker, both faults
// are told, the marker's first.
TEST(NetlistFaultsTest, MarkerAndEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string told;
  } cases[] = {
      {"netlist", kNetlist, ""},
      {"marker inside a line", "x $NETS y\n", ""},
      {"byte-order mark and CRLF", "\xEF\xBB\xBF$NETS\r\nGND ; U1.1\r\n", ""},
      {"no marker", "Ref,Value,Model,Maker,Imp\nR1,1k,X,Y,1\n", kNoNets},
      // The UTF-16 message replaces the marker's, which would mislead.
      {"UTF-16", Utf16(kNetlist, false), Utf16Told("board.net > board-utf8.net")},
      {"Latin-1", "$NETS\nV\xB5IN ; U1.1\n",
       Latin1Told(2, "V\\xB5IN ; U1.1", "iconv -f LATIN1 -t UTF-8 board.net > board-utf8.net")},
      {"Latin-1 and no marker", "V\xB5IN ; U1.1\n",
       kNoNets +
           Latin1Told(1, "V\\xB5IN ; U1.1", "iconv -f LATIN1 -t UTF-8 board.net > board-utf8.net")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Told(NetlistFaults("board.net", c.bytes)), c.told);
  }
}

// On success `numbers` receives a leading number, 1 in every case here, then the column indexes of
// Ref, Value, Model, Maker and Imp. Example: " imp\t,Maker ,MODEL,Qty,\tvalue,REF" has imp at 0
// and REF at 5, giving "1 5 4 2 1 0". A header without "," or ";" names no column, not even Ref. A
// quoted "Ref,Value" is one field, so both names are lacking.
TEST(TableFaultsTest, HeaderNamesTheColumns) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string numbers;  // "" for a fault
    std::string told = "";
  } cases[] = {
      {"plain", "Ref,Value,Model,Maker,Imp\nR1,1k,X,Y,1\n", "1 0 1 2 3 4"},
      {"any order and case, blanks and tabs, other columns, mark, CRLF",
       "\xEF\xBB\xBF imp\t,Maker ,MODEL,Qty,\tvalue,REF\r\n1,Y,X,2,1k,R1\r\n", "1 5 4 2 1 0"},
      {"quotes protect a comma", "\"Ref\",\"Note, long\",Value,Model,Maker,Imp\n", "1 0 2 3 4 5"},
      {"semicolons", "Ref;Value;Model;Maker;Imp\n", "1 0 1 2 3 4"},
      {"only a header without a line end", "Ref,Value,Model,Maker,Imp", "1 0 1 2 3 4"},
      {"lacks two", "Ref,Value,Model\n", "", "lacks Maker and Imp" + kHeaderRule},
      {"lacks three", "Ref,Valu,Modell,Maker\n", "", "lacks Value, Model and Imp" + kHeaderRule},
      {"empty", "", "", "lacks Ref, Value, Model, Maker and Imp" + kHeaderRule},
      {"no separator", "Ref\nR1\n", "", "lacks Ref, Value, Model, Maker and Imp" + kHeaderRule},
      {"a name inside quotes with a comma", "\"Ref,Value\",Model,Maker,Imp\n", "",
       "lacks Ref and Value" + kHeaderRule},
      {"names twice", "Ref,Value,Model,Maker,Imp,ref,VALUE,ref\n", "",
       "names Ref and Value twice" + kHeaderRule},
      {"lacking is told before twice", "Ref,ref,Value\n", "",
       "lacks Model, Maker and Imp" + kHeaderRule},
      {"a netlist in its place", kNetlist, "",
       "lacks Ref, Value, Model, Maker and Imp" + kHeaderRule},
      // The UTF-16 message replaces the header's, which would mislead.
      {"UTF-16", Utf16("Ref,Value,Model,Maker,Imp\r\n", true), "",
       Utf16Told("bom.csv > bom-utf8.csv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with text so the check against "" proves a fault clears `numbers` rather than leaving
    // it untouched.
    std::string numbers = "left over";
    EXPECT_EQ(Told(TableFaults("bom.csv", c.bytes, &numbers)), c.told);
    EXPECT_EQ(numbers, c.numbers);
  }
}

// The extra line about further bad lines is added only when `others` is not empty.
std::string Misread(const std::string& where, const std::string& line, const std::string& remedy,
                    const std::string& others = "") {
  return "has a line that QM_BomToUnits splits otherwise than its header: " + where + "\n  " +
         line + "\n  " + remedy + "\n" + (others.empty() ? "" : "  " + others + "\n");
}

const std::string kCommaRemedy =
    "write the table with \",\" between its fields, or put each field that holds a \",\" in"
    " double quotes";

// As the expectations show, a data line with a comma outside double quotes is split at ",", and
// any other line at ";". The result is compared with the header's split. Blank lines and lines
// without a separator, such as "Notes", are skipped. An unclosed quote does not protect the commas
// after it. The remedy depends on the kind of mismatch.
TEST(TableFaultsTest, DataLinesSplitAsTheHeader) {
  const std::string semi = "Ref;Value;Model;Maker;Imp\n";
  const std::string comma = "Ref,Value,Model,Maker,Imp\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string told;
  } cases[] = {
      {"a ';' table", semi + "J1;12V jack;PJ-002A;CUI Devices;1\n", ""},
      {"a ';' table with a ',' in a field",
       semi + "J1;12V jack;PJ-002A;CUI Devices;1\nJ2;SWD header;HDR 1x5, 2.54mm;Generic;1\n",
       Misread("line 3 at \",\" into 2 fields, the header at \";\" into 5",
               "line 3: J2;SWD header;HDR 1x5, 2.54mm;Generic;1", kCommaRemedy)},
      {"the same ',' quoted", semi + "J2;SWD header;\"HDR 1x5, 2.54mm\";Generic;1\n", ""},
      {"a ',' table with quoted commas",
       comma + "J2,SWD header,\"HDR 1x5, 2.54mm\",Generic,1\nQ1,NPN,X,\"Diodes, Inc.\",1\n", ""},
      {"blank lines and lines without a separator", comma + "\n\r\nR1,1k,X,Y,1\nNotes\n\n", ""},
      {"a ';' line in a ',' table", comma + "R1,1k,X,Y,1\nR2;1k;X;Y;1\n",
       Misread("line 3 at \";\" into 5 fields, the header at \",\" into 5", "line 3: R2;1k;X;Y;1",
               "separate its fields with \",\", as the header does")},
      {"an unquoted ',' in a ',' table", comma + "J2,SWD header,HDR 1x5, 2.54mm,Generic,1\n",
       Misread(
           "line 2 at \",\" into 6 fields, the header at \",\" into 5",
           "line 2: J2,SWD header,HDR 1x5, 2.54mm,Generic,1",
           "give it the header's 5 fields: put each field that holds a \",\" in double quotes")},
      {"a short line", comma + "R1,1k,X,Y\n",
       Misread("line 2 at \",\" into 4 fields, the header at \",\" into 5", "line 2: R1,1k,X,Y",
               "give it the header's 5 fields, empty ones too")},
      {"a ';' in a field of a ';' table", semi + "R1;1k;X;a;b;1\n",
       Misread("line 2 at \";\" into 6 fields, the header at \";\" into 5", "line 2: R1;1k;X;a;b;1",
               "give it the header's 5 fields: no field can hold a \";\" (write the table with"
               " \",\" instead, and put each field that holds a \",\" in double quotes)")},
      {"an unpaired quote leaves its commas", comma + "R1,\"1,5k,X,Y,1\n",
       Misread(
           "line 2 at \",\" into 6 fields, the header at \",\" into 5", "line 2: R1,\"1,5k,X,Y,1",
           "give it the header's 5 fields: put each field that holds a \",\" in double quotes")},
      {"control bytes are shown escaped", semi + "R1;a,\x1B[2J;X;Y;1\n",
       Misread("line 2 at \",\" into 2 fields, the header at \";\" into 5",
               "line 2: R1;a,\\x1B[2J;X;Y;1", kCommaRemedy)},
      {"further lines by number", semi + "a,b\nR1;1k;X;Y;1\nc,d\n\ne,f\n",
       Misread("line 2 at \",\" into 2 fields, the header at \";\" into 5", "line 2: a,b",
               kCommaRemedy, "the same for lines 4 and 6")},
      {"many further lines", semi + "a,b\nc,d\ne,f\ng,h\ni,j\nk,l\nm,n\no,p\n",
       Misread("line 2 at \",\" into 2 fields, the header at \";\" into 5", "line 2: a,b",
               kCommaRemedy, "the same for 7 more lines: 3, 4, 5, 6, 7, ...")},
      {"with a Latin-1 byte too", semi + "J2;M\xFCller, Inc.;X;Y;1\n",
       Misread("line 2 at \",\" into 2 fields, the header at \";\" into 5",
               "line 2: J2;M\\xFCller, Inc.;X;Y;1", kCommaRemedy) +
           Latin1Told(2, "J2;M\\xFCller, Inc.;X;Y;1",
                      "iconv -f LATIN1 -t UTF-8 bom.csv > bom-utf8.csv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string numbers;
    EXPECT_EQ(Told(TableFaults("bom.csv", c.bytes, &numbers)), c.told);
    // Each passing table here has the plain header, so its columns are "1 0 1 2 3 4"; any fault
    // leaves `numbers` empty.
    EXPECT_EQ(numbers, c.told.empty() ? "1 0 1 2 3 4" : "");
  }
}

// Sets the library pass phrase variable for one test, and restores it.
class PassPhraseSetting {
 public:
  explicit PassPhraseSetting(const char* value) {
    // An earlier empty value is not told apart from an unset one, so the destructor then unsets
    // the variable.
    if (const char* old = getenv(kLibraryPassPhraseVariable)) old_ = old;
    setenv(kLibraryPassPhraseVariable, value, 1);
  }
  ~PassPhraseSetting() {
    if (old_.empty()) unsetenv(kLibraryPassPhraseVariable);
    if (!old_.empty()) setenv(kLibraryPassPhraseVariable, old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// A library file's stored bytes are no text: its text is checked as the
// programs read it, unscrambled with the phrase in force.
TEST(TaggedFileFaultsTest, LibraryFilesAreCheckedUnscrambled) {
  const PassPhraseSetting setting("abcd");
  const std::string utf8 = "[>]KEY:DEMO.U1,;MAKER:M\xC3\xBCller,;\n";
  EXPECT_EQ(Told(TaggedFileFaults("parts.qmxlib", Buf2Enc(utf8, "abcd"))), "");
  EXPECT_NE(Told(TaggedFileFaults("parts.qmx", Buf2Enc(utf8, "abcd"))), "");
  EXPECT_EQ(Told(TaggedFileFaults("lib/parts.qmxlib", Buf2Enc("[#]\nM\xFCller\n", "abcd"))),
            "is not UTF-8 once unscrambled: its line 2 holds bytes that are not UTF-8\n"
            "  line 2: M\\xFCller\n"
            "  (is the pass phrase in force the one it was made with?)\n"
            "  convert the plain text it was made from to UTF-8, for example from Latin-1"
            " (iconv -f LATIN1 -t UTF-8), and scramble it again\n");
  EXPECT_EQ(Told(TaggedFileFaults("parts.qmxlib", Buf2Enc(Utf16(utf8, false), "abcd"))),
            "is UTF-16 (a Windows \"Unicode\" save) once unscrambled, not UTF-8\n"
            "  convert the plain text it was made from to UTF-8 (iconv -f UTF-16 -t UTF-8),"
            " and scramble it again\n");
}

// "Quil" has an uppercase letter, so it is refused. The refusal is told for a library file even
// when its bytes are empty, while a .qmx file passes whatever the phrase.
TEST(TaggedFileFaultsTest, ARefusedPassPhraseIsTold) {
  const PassPhraseSetting setting("Quil");
  EXPECT_EQ(Told(TaggedFileFaults("parts.qmxlib", "")),
            "cannot be unscrambled: QUILLMARK_LIBRARY_PASSPHRASE must be four lowercase ASCII"
            " letters (a to z)\n");
  EXPECT_EQ(Told(TaggedFileFaults("parts.qmx", "[>]KEY:A,;B:1,;\n")), "");
}

// What a designer's ordinary files hold passes: the demo board, the example
// symbols and the public boards' tagged files.
TEST(OrdinaryFilesTest, Pass) {
  // These tests read the repository's example and bench files through kSource.
  const std::string demo = kSource + "/examples/demo-board/";
  EXPECT_EQ(Told(NetlistFaults("board.net", FileBytes(demo + "board.net"))), "");
  std::string numbers;
  EXPECT_EQ(Told(TableFaults("bom.csv", FileBytes(demo + "bom.csv"), &numbers)), "");
  // The demo bill of materials uses the plain column order.
  EXPECT_EQ(numbers, "1 0 1 2 3 4");
  for (const std::string& path :
       {demo + "pins.qmx", demo + "extra-cons.qmx", kSource + "/examples/netpages/symbols.qmx",
        kSource + "/bench/boards/libresolar-mppt-2420-hc.qmx",
        kSource + "/bench/boards/mnt-reform2-motherboard.qmx"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Told(TaggedFileFaults(path, FileBytes(path))), "");
  }
}

// The fixtures that the chain's script tests use hold what their names say.
TEST(FixturesTest, HoldWhatTheirNamesSay) {
  const std::string fixtures = kSource + "/tests/chain/fixtures/";
  const std::string latin1 = "holds bytes that are not UTF-8";
  const std::string utf16 = "is UTF-16 (a Windows \"Unicode\" save), not UTF-8";
  const std::string misread = "has a line that QM_BomToUnits splits otherwise than its header";
  struct Case {
    const char* file;
    std::string problem;  // "" when it passes
  } cases[] = {
      {"pins-utf16le.qmx", utf16},
      {"pins-utf16be.qmx", utf16},
      {"pins-latin1.qmx", "is not UTF-8: its line 13 " + latin1},
      {"board-utf16le.net", utf16},
      {"board-latin1.net", "is not UTF-8: its line 28 " + latin1},
      {"bom-utf16be.csv", utf16},
      {"bom-latin1.csv", "is not UTF-8: its line 3 " + latin1},
      {"bom-semicolon-comma.csv",
       misread + ": line 3 at \",\" into 2 fields, the header at \";\" into 5"},
      {"bom-semicolon-quoted.csv", ""},
      {"bom-bom-crlf.csv", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.file;
    const std::string bytes = FileBytes(fixtures + name);
    std::vector<cInputFault> faults;
    std::string numbers;
    // The checker is chosen by extension; each fixture must give exactly one fault or none, and
    // only its first line is compared.
    if (name.ends_with(".qmx")) faults = TaggedFileFaults(name, bytes);
    if (name.ends_with(".net")) faults = NetlistFaults(name, bytes);
    if (name.ends_with(".csv")) faults = TableFaults(name, bytes, &numbers);
    // ASSERT ends the whole test on a wrong count, so faults[0] is only read when a fault exists.
    ASSERT_EQ(faults.size(), c.problem.empty() ? 0u : 1u) << Told(faults);
    if (!faults.empty()) {
      EXPECT_EQ(faults[0].problem, c.problem);
    }
  }
  std::string numbers;
  // An empty shown name does not change the verdict; this fixture's header lists the five columns
  // in reverse, giving "1 4 3 2 1 0".
  EXPECT_TRUE(TableFaults("", FileBytes(fixtures + "bom-bom-crlf.csv"), &numbers).empty());
  EXPECT_EQ(numbers, "1 4 3 2 1 0");
}

class SetNothingTest : public TempFolderTest {
 protected:
  // Saves a project of units with these keys as "board.qmp".
  void WriteBoard(const std::vector<std::string>& keys) {
    cProject board;
    for (const std::string& key : keys) {
      // Each unit is created from the project's arena, given only a KEY, and then listed in the
      // project's units.
      cUnit* unit = board.arena.New();
      unit->SetData(kw::KEY, key);
      board.units.Add(unit);
    }
    SaveBoard(board);
  }
  // Saves the project that QM_NetImport makes of the demo board's netlist
  // under `prefix`, named "board.net", as "board.qmp".
  void WriteDemoBoard(const std::string& prefix) {
    cProject board;
    cNetFile net(board.arena);
    // The netlist's units get keys that begin with `prefix`; with an empty prefix they begin with
    // the netlist's name instead, as TheDemoBoardUnderAnotherPrefix shows.
    net.LoadNetText(FileBytes(kSource + "/examples/demo-board/board.net"), "board.net", prefix);
    board.units.AddRange(net.units());
    SaveBoard(board);
  }
  // Returns "" when the tagged text sets something on board.qmp, else the message; WriteBoard or
  // WriteDemoBoard must run first.
  std::string SetNothing(const std::string& tagged, const std::string& prefix = "B") {
    WriteFile("pins.qmx", tagged);
    return TaggedFileSetNothing(Path("pins.qmx"), "pins.qmx", prefix, Path("board.qmp"));
  }

 private:
  void SaveBoard(const cProject& board) {
    // Binary mode keeps WriteProject's bytes exactly as written.
    std::ofstream out(Path("board.qmp"), std::ios::binary);
    cPrjCtrl::WriteProject(out, board);
  }
};

const std::string kNoRecord =
    "the tagged file pins.qmx set nothing on the board: it holds no \"[>]\" record, the lines that"
    " QM_ExtToUnits reads: is it a tagged file?";

std::string OffBoard(const std::string& key) {
  return "the tagged file pins.qmx set nothing on the board: none of its keys, such as \"" + key +
         "\", is on the board, whose keys begin with the key prefix \"B\" (such as \"B.U1\"): check"
         " that the file's keys begin with \"B.\"";
}

// Keys are compared with case, and one matching record in the file is enough. Under <AST> a "*"
// matches any run, but every fixed piece must meet: "*X*.1" fails although ".1" ends board keys.
// Without a tag "*" is a plain byte. A record that sets no data after its key, a "[#]" comment
// line, a tag not at the first byte, and UTF-16 text all leave no record at all.
TEST_F(SetNothingTest, KeysAreComparedAsTheMergeComparesThem) {
  WriteBoard({"B.U1", "B.U1.1", "B.U10", "B.R1", "B.NET"});
  struct Case {
    const char* name;
    std::string tagged;
    std::string told;
  } cases[] = {
      {"an exact key", "[>]KEY:B.U1,;X:1,;\n", ""},
      {"keys are compared with case", "[>]KEY:b.U1,;X:1,;\n", OffBoard("b.U1")},
      {"one key of many", "[>]KEY:b.R1,;X:1,;\n[>]KEY:B.R1,;X:1,;\n[>]KEY:b.X,;X:1,;\n", ""},
      {"only the key field counts", "[>]KEY:B.R1,TYPE:Net,;X:1,;\n", ""},
      {"CRLF", "[>]KEY:B.R1,;X:1,;\r\n", ""},
      {"a wildcard", "[>]<AST>KEY:B.U*,;X:1,;\n", ""},
      {"a wildcard without a start", "[>]<AST>KEY:*.U1.1,;X:1,;\n", ""},
      {"a wildcard that meets none", "[>]<AST>KEY:*.U2,;X:1,;\n", OffBoard("*.U2")},
      {"a wildcard with a middle piece", "[>]<AST>KEY:B*U1*.1,;X:1,;\n", ""},
      {"a wildcard whose end alone meets", "[>]<AST>KEY:*X*.1,;X:1,;\n", OffBoard("*X*.1")},
      {"a wildcard whose start alone meets", "[>]<AST>KEY:B.U1*X,;X:1,;\n", OffBoard("B.U1*X")},
      {"wildcards that recur",
       "[>]<AST>KEY:*X,;X:1,;\n[>]<AST>KEY:*X,;X:2,;\n"
       "[>]<AST>KEY:*NET,;X:1,;\n",
       ""},
      {"a pattern that may run on", "[>]<NAST>KEY:B.U,;X:1,;\n", ""},
      {"a pattern of single characters", "[>]<NAST>KEY:B.U**,;X:1,;\n", ""},
      {"a pattern that meets none", "[>]<NAST>KEY:B.X*,;X:1,;\n", OffBoard("B.X*")},
      {"a \"*\" without a tag is a byte", "[>]KEY:B.U*,;X:1,;\n", OffBoard("B.U*")},
      {"records keyed otherwise are taken", "[>]<AST>TYPE:Ref,;X:1,;\n", ""},
      {"a key item without data", "[>]KEY:B.R1,;\n", kNoRecord},
      {"an empty file", "", kNoRecord},
      {"comment lines", "[#][>]KEY:B.R1,;X:1,;\n", kNoRecord},
      {"a tag after the first byte", " [>]KEY:B.R1,;X:1,;\n", kNoRecord},
      {"UTF-16", Utf16("[>]KEY:B.R1,;X:1,;\n", false), kNoRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetNothing(c.tagged), c.told);
  }
}

// Prefixes are compared with case: the demo pins keyed "DEMO." set nothing on a board made under
// "demo". Under an empty prefix, the message names the netlist path as the start of the board's
// keys.
TEST_F(SetNothingTest, TheDemoBoardUnderAnotherPrefix) {
  const std::string demo = kSource + "/examples/demo-board/";
  const std::string pins = FileBytes(demo + "pins.qmx");
  WriteDemoBoard("DEMO");
  EXPECT_EQ(SetNothing(pins, "DEMO"), "");
  EXPECT_EQ(SetNothing(FileBytes(demo + "bom.csv"), "DEMO"), kNoRecord);
  EXPECT_EQ(SetNothing(FileBytes(demo + "extra-cons.qmx"), "DEMO"), kNoRecord);
  WriteDemoBoard("demo");
  EXPECT_EQ(SetNothing(pins, "demo"),
            "the tagged file pins.qmx set nothing on the board: none of its keys, such as"
            " \"DEMO.J*\", is on the board, whose keys begin with the key prefix \"demo\" (such"
            " as \"demo.VIN_RAW\"): check that the file's keys begin with \"demo.\"");
  WriteDemoBoard("");
  EXPECT_EQ(SetNothing(pins, ""),
            "the tagged file pins.qmx set nothing on the board: none of its keys, such as"
            " \"DEMO.J*\", is on the board, whose keys begin with the netlist's path, since the"
            " key prefix is empty (such as \"board.net.VIN_RAW\"): give the chain the key prefix"
            " that the file's keys begin with");
}

// The file is read as QM_ExtToUnits reads it: a library file unscrambled.
TEST_F(SetNothingTest, ALibraryFileIsReadUnscrambled) {
  WriteBoard({"B.U1"});
  const PassPhraseSetting setting("abcd");
  // The scrambled file is read with the phrase in force, so its plain key B.U1 is found on the
  // board.
  WriteFile("parts.qmxlib", Buf2Enc("[>]KEY:B.U1,;X:1,;\n", "abcd"));
  EXPECT_EQ(TaggedFileSetNothing(Path("parts.qmxlib"), "parts.qmxlib", "B", Path("board.qmp")), "");
  WriteFile("parts.qmxlib", Buf2Enc("[>]KEY:C.U1,;X:1,;\n", "abcd"));
  EXPECT_EQ(TaggedFileSetNothing(Path("parts.qmxlib"), "parts.qmxlib", "B", Path("board.qmp")),
            "the tagged file parts.qmxlib set nothing on the board: none of its keys, such as"
            " \"C.U1\", is on the board, whose keys begin with the key prefix \"B\" (such as"
            " \"B.U1\"): check that the file's keys begin with \"B.\"");
}

TEST_F(SetNothingTest, FilesThatCannotBeReadNowAreTold) {
  WriteBoard({"B.U1"});
  // The tagged file is named by its shown name, while a project that cannot be read, here a
  // folder, is named by its full path.
  EXPECT_EQ(TaggedFileSetNothing(Path("gone.qmx"), "gone.qmx", "B", Path("board.qmp")),
            "the tagged file gone.qmx cannot be read again to check that it set something on the"
            " board");
  WriteFile("pins.qmx", "[>]KEY:B.U1,;X:1,;\n");
  std::filesystem::create_directory(Path("folder.qmp"));
  EXPECT_EQ(TaggedFileSetNothing(Path("pins.qmx"), "pins.qmx", "B", Path("folder.qmp")),
            "the project " + Path("folder.qmp") +
                " cannot be read to check what the tagged file pins.qmx set on the board");
}

}  // namespace
