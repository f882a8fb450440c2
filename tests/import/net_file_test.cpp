/*
 * Checks how cNetFile turns netlist text into units and connections. Each net line yields a net
 * unit. Each pin token yields a pin unit and, the first time its reference appears, a part unit,
 * with one net-pin and one part-pin connection. Keys take the given prefix, or the netlist path
 * when the prefix is empty, and commas inside keys and values are stored as byte 0x02. Package
 * lines set MODEL and IMP on the parts and pins they name, even when they come before the nets.
 * The fixture reads through one reader bound to its arena, while table cases build a fresh arena
 * and reader for each case.
 */
#include "import/net_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/project_file.h"
#include "common/unit.h"
#include "common/unit_arena.h"
#include "tests/import/record_text.h"

namespace {

// The connections as "keyA-keyB" joined by " "; each end must point at a
// unit that holds its key.
std::string Connections(const cConList& cons) {
  std::string text;
  for (const cCon& c : cons) {
    // A connection counts as linked only when both ends are set and each end's KEY equals the key
    // kept in the connection, so a null or misplaced end shows as "(unlinked)" after its pair.
    const bool linked =
        c.A && c.B && c.A->GetData("KEY") == c.keyA && c.B->GetData("KEY") == c.keyB;
    text += (text.empty() ? "" : " ") + c.keyA + "-" + c.keyB + (linked ? "" : "(unlinked)");
  }
  return text;
}

// The "KEY" of every unit, joined by " ".
std::string Keys(const cUnitList& units) {
  std::string text;
  for (const cUnit* u : units) text += (text.empty() ? "" : " ") + u->GetData("KEY");
  return text;
}

class NetFileTest : public ::testing::Test {
 protected:
  // Reads into the fixture's reader and returns it; the defaults give keys the prefix "BRD", and
  // the path matters for keys only when the prefix is empty.
  cNetFile& Load(const std::string& text, const std::string& prefix = "BRD",
                 const std::string& fname = "board.net") {
    reader_.LoadNetText(text, fname, prefix);
    return reader_;
  }
  // i must index an existing unit, since the element is dereferenced as it stands.
  const cUnit& Unit(size_t i) const { return *reader_.units()[i]; }

  cUnitArena arena_;
  // reader_ is declared after arena_, so it is built after the arena its units live in and
  // destroyed before it.
  cNetFile reader_{arena_};
};

TEST_F(NetFileTest, NetLineMakesNetPinsPartsAndConnectionsInOrder) {
  // Units come as the net, then for each pin its pin unit followed by its part; each pin adds two
  // connections, net-pin then part-pin, so two pins give four.
  Load("$NETS\nGND ; U1.7 C1.2\n$END\n");
  EXPECT_EQ(ListText(reader_.units()),
            ":{KEY=BRD.GND<NotHit>;DEVKEY=BRD.GND<NotHit>;TYPE=Net<NotHit>;ALIAS=GND<NotHit>;}|"
            "{KEY=BRD.U1.7<NotHit>;DEVKEY=BRD.U1<NotHit>;TYPE=Pin<NotHit>;RTYPE=U<NotHit>;"
            "REFNUM=1<NotHit>;REF=U1<NotHit>;PIN=7<NotHit>;}|"
            "{KEY=BRD.U1<NotHit>;DEVKEY=BRD.U1<NotHit>;TYPE=Ref<NotHit>;RTYPE=U<NotHit>;"
            "REFNUM=1<NotHit>;REF=U1<NotHit>;}|"
            "{KEY=BRD.C1.2<NotHit>;DEVKEY=BRD.C1<NotHit>;TYPE=Pin<NotHit>;RTYPE=C<NotHit>;"
            "REFNUM=1<NotHit>;REF=C1<NotHit>;PIN=2<NotHit>;}|"
            "{KEY=BRD.C1<NotHit>;DEVKEY=BRD.C1<NotHit>;TYPE=Ref<NotHit>;RTYPE=C<NotHit>;"
            "REFNUM=1<NotHit>;REF=C1<NotHit>;}");
  EXPECT_EQ(Connections(reader_.cons()),
            "BRD.GND-BRD.U1.7 BRD.U1-BRD.U1.7 BRD.GND-BRD.C1.2 BRD.C1-BRD.C1.2");
}

TEST_F(NetFileTest, LaterPinsJoinTheFirstPartOfTheirReference) {
  Load("$NETS\nN1 ; U1.1 U1.1\nN2 ; U1.2\n$END\n");
  // Each occurrence of U1.1 makes its own pin unit, while the part BRD.U1 is made once, at its
  // first pin.
  EXPECT_EQ(Keys(reader_.units()), "BRD.N1 BRD.U1.1 BRD.U1 BRD.U1.1 BRD.N2 BRD.U1.2");
  EXPECT_EQ(Connections(reader_.cons()),
            "BRD.N1-BRD.U1.1 BRD.U1-BRD.U1.1 BRD.N1-BRD.U1.1 BRD.U1-BRD.U1.1 "
            "BRD.N2-BRD.U1.2 BRD.U1-BRD.U1.2");
  EXPECT_EQ(reader_.cons()[3].B, reader_.units()[3]);  // each pin unit has its own connections
  // The pin U1.2 on net N2 links back to units[2], the part made on N1's line.
  EXPECT_EQ(reader_.cons()[5].A, reader_.units()[2]);
}

TEST_F(NetFileTest, KeyPrefixIsTheNetlistPathWhenEmpty) {
  // There is no "$END" here, and the net line is still read.
  Load("$NETS\nN ; U1.1\n", "", "data\\board.net");
  EXPECT_EQ(Keys(reader_.units()), "data\\board.net.N data\\board.net.U1.1 data\\board.net.U1");
  // The empty prefix is kept as given; only the keys fall back to the path.
  EXPECT_EQ(reader_.prefix(), "");
  EXPECT_EQ(reader_.fname(), "data\\board.net");
}

TEST_F(NetFileTest, NetNames) {
  Load("$NETS\n #CLK ; \nA#B#C;\n\tX ;\n");
  // Only the first "#" becomes "[SHARP]"; blanks around the name are trimmed, but a leading tab
  // stays in the key.
  EXPECT_EQ(Keys(reader_.units()), "BRD.[SHARP]CLK BRD.A[SHARP]B#C BRD.\tX");
  EXPECT_EQ(Unit(0).GetData("ALIAS"), "[SHARP]CLK");
  EXPECT_EQ(Unit(1).GetData("ALIAS"), "A[SHARP]B#C");
  // A net with nothing after ";" makes its net unit but no connection.
  EXPECT_EQ(reader_.cons().size(), 0u);
}

// A "," inside a stored value is stored as the byte 0x02, so the project
// file reads it back whole; pin lists still split at ",".
TEST_F(NetFileTest, CommasInsideValuesAreStoredAsByte02) {
  // keys is every unit's KEY in order; model is the MODEL of the last unit, or "NotHit" where no
  // package line names it.
  struct Case {
    const char* name;
    std::string text, prefix, fname, keys, model;
  } cases[] = {
      {"net name", "$NETS\n/Flash , eMMC/CLK ; U1.1,U2.1\n", "BRD", "f",
       "BRD./Flash \x02 eMMC/CLK BRD.U1.1 BRD.U1 BRD.U2.1 BRD.U2", "NotHit"},
      {"package value", "$PACKAGES\nR ! 10k,1% ; U1\n$NETS\nN ; U1.1\n", "BRD", "f",
       "BRD.N BRD.U1.1 BRD.U1",
       "10k\x02"
       "1%"},
      {"key prefix", "$NETS\nN ; U1.1\n", "A,B", "f",
       "A\x02"
       "B.N A\x02"
       "B.U1.1 A\x02"
       "B.U1",
       "NotHit"},
      {"netlist path as key prefix", "$NETS\nN ; U1.1\n", "", "rev,2.net",
       "rev\x02"
       "2.net.N rev\x02"
       "2.net.U1.1 rev\x02"
       "2.net.U1",
       "NotHit"},
  };
  // Each case gets its own arena and reader, so the last unit is that case's last part.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cUnitArena arena;
    cNetFile reader(arena);
    reader.LoadNetText(c.text, c.fname, c.prefix);
    EXPECT_EQ(Keys(reader.units()), c.keys);
    EXPECT_EQ(reader.units().back()->GetData("MODEL"), c.model);
  }
  // Only the comma becomes 0x02; the blanks around it stay, and ALIAS and DEVKEY both carry it.
  Load("$NETS\n/A , B/CLK ; U1.1\n");
  EXPECT_EQ(Unit(0).GetData("ALIAS"), "/A \x02 B/CLK");
  EXPECT_EQ(Unit(0).GetData("DEVKEY"), "BRD./A \x02 B/CLK");
}

// Nets whose names differ only after a "," stay apart through a save and
// a load.
TEST_F(NetFileTest, NetsWithCommasKeepTheirKeysInTheProjectFile) {
  cProject prj;
  cNetFile reader(prj.arena);
  // Two nets whose names share everything up to the comma.
  reader.LoadNetText("$NETS\n/A , B/CLK ; U1.1\n/A , C/CLK ; U2.1\n", "f", "BRD");
  prj.cons.AddRange(reader.cons());
  prj.units.AddRange(reader.units());
  std::ostringstream saved;
  // The units and connections are saved and then read back into a second project, and they must
  // match the first project end for end.
  cPrjCtrl::WriteProject(saved, prj);
  cProject loaded;
  std::ostringstream err;
  // LoadProjectText writes any error text to err; ASSERT stops the test here if loading fails.
  ASSERT_TRUE(cPrjCtrl::LoadProjectText(loaded, saved.str(), "p", err).ok());
  EXPECT_EQ(Keys(loaded.units), Keys(prj.units));
  EXPECT_EQ(Connections(loaded.cons), Connections(prj.cons));
}

TEST_F(NetFileTest, PinListsAndContinuationLines) {
  // A line without ";" continues the previous net and is dropped before any net. Only blanks and
  // commas split pins, so a tab stays inside a token, and a token's first dot parts reference from
  // pin. cons is two per pin token.
  struct Case {
    const char* name;
    const char* text;
    const char* keys;
    size_t cons;
  } cases[] = {
      {"commas count as blanks", "N1 ; U1.1,U2.1 ,", "BRD.N1 BRD.U1.1 BRD.U1 BRD.U2.1 BRD.U2", 4},
      {"continuation joins the net", "N1 ; U1.1\n U2.1\nN2;U3.1",
       "BRD.N1 BRD.U1.1 BRD.U1 BRD.U2.1 BRD.U2 BRD.N2 BRD.U3.1 BRD.U3", 6},
      {"empty tokens make nothing", "N1 ;  U1.1  ,, U1.2\n\n   \n,",
       "BRD.N1 BRD.U1.1 BRD.U1 BRD.U1.2", 4},
      {"continuation before the first net", "\nU9.1\nN1 ; U1.1", "BRD.N1 BRD.U1.1 BRD.U1", 2},
      {"tabs are no separators", "N1 ; U1.1\tU2.1", "BRD.N1 BRD.U1.1\tU2.1 BRD.U1", 2},
      {"the pin is all after the first dot", "N1 ; U1.A.3", "BRD.N1 BRD.U1.A.3 BRD.U1", 2},
      {"a token without dot joins the part of empty reference", "N1 ; TP1 TP2",
       "BRD.N1 BRD.TP1 BRD. BRD.TP2", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cUnitArena arena;
    cNetFile reader(arena);
    // "$NETS" is put in front so that each case's text is read as net lines.
    reader.LoadNetText(std::string("$NETS\n") + c.text, "f", "BRD");
    EXPECT_EQ(Keys(reader.units()), c.keys);
    EXPECT_EQ(reader.cons().size(), c.cons);
  }
}

TEST_F(NetFileTest, TokenWithoutDotIsItsOwnDevice) {
  Load("$NETS\nN1 ; TP1\n");
  // A token without a dot has an empty RTYPE, REFNUM and REF, its whole text as PIN, and its own
  // text in DEVKEY.
  EXPECT_EQ(UnitText(Unit(1)),
            "{KEY=BRD.TP1<NotHit>;DEVKEY=BRD.TP1<NotHit>;TYPE=Pin<NotHit>;RTYPE=<NotHit>;"
            "REFNUM=<NotHit>;REF=<NotHit>;PIN=TP1<NotHit>;}");
  // Its part-pin connection runs from "BRD.", the part of the empty reference, not from the
  // DEVKEY.
  EXPECT_EQ(Connections(reader_.cons()), "BRD.N1-BRD.TP1 BRD.-BRD.TP1");
}

TEST_F(NetFileTest, PackageLinesSetModelAndImp) {
  // C9 has no unit, so its name changes nothing; a later line for the same reference overwrites an
  // earlier one.
  Load(
      "$PACKAGES\n"
      "CAP0603 ! 100n ; C1\n"
      "RES ! \t4k7\t ; R1 R2  C9\n"
      "noval ; U1\n"
      "IC !  first ;U1 U2\n"
      "CAP0402 ! 1u ; C1\n"
      "$NETS\n"
      "N1 ; C1.1 R1.1 R2.1 U1.1 U2.1\n"
      "N2 ; C1.2\n"
      "$END\n");
  EXPECT_EQ(UnitText(Unit(2)),  // part C1: "MODEL" overwritten in place
            "{KEY=BRD.C1<NotHit>;DEVKEY=BRD.C1<NotHit>;TYPE=Ref<NotHit>;RTYPE=C<NotHit>;"
            "REFNUM=1<NotHit>;REF=C1<NotHit>;MODEL=1u<NotHit>;IMP=1<NotHit>;}");
  // Units are N1(0), C1.1(1), C1(2), R1.1(3), R1(4), R2.1(5), R2(6), U1.1(7), U1(8), U2.1(9),
  // U2(10), N2(11), C1.2(12); pins get MODEL, but only parts get IMP.
  EXPECT_EQ(Unit(1).GetData("MODEL"), "1u");
  EXPECT_EQ(Unit(1).GetData("IMP"), "NotHit");
  EXPECT_EQ(Unit(12).GetData("MODEL"), "1u");  // the second pin of C1
  EXPECT_EQ(Unit(4).GetData("MODEL"), "4k7");  // part R1, one of several references
  EXPECT_EQ(Unit(6).GetData("MODEL"), "4k7");  // part R2
  // 'noval ; U1' has its whole text before ";" as value; 'IC ! first ;U1 U2'
  // drops the text before the first blank after ";", so only U2 is named.
  EXPECT_EQ(Unit(8).GetData("MODEL"), "noval");
  // U2 gets "first" and U1 keeps "noval", since ";U1" was dropped.
  EXPECT_EQ(Unit(10).GetData("MODEL"), "first");
  EXPECT_EQ(Unit(0).GetData("MODEL"), "NotHit");  // nets are never changed
}

TEST_F(NetFileTest, SectionMarkers) {
  // Markers count anywhere in a line, and text before any marker is skipped. The nets pass runs
  // from "$NETS" to "$END", and an "$END" ahead of "$NETS" leaves no units. The package pass
  // starts at the first "$PACKAGES" and reads past "$END" up to the next "$NETS", so a later line
  // naming the same part wins. c1_model is C1's MODEL.
  struct Case {
    const char* name;
    const char* text;
    const char* keys;
    const char* c1_model;
  } cases[] = {
      {"packages after the nets",
       "$NETS\nN1 ; C1.1\n$END\n$PACKAGES\nCAP ! 1n ; C1\n$END\nCAP ! 2n ; C1\n",
       "BRD.N1 BRD.C1.1 BRD.C1", "2n"},
      {"packages after the nets, one end marker",
       "$NETS\nN1 ; C1.1\n$PACKAGES\nCAP ! 1n ; C1\n$END\n", "BRD.N1 BRD.C1.1 BRD.C1", "1n"},
      {"markers inside a line", "xx$PACKAGESyy\nCAP ! 1n ; C1\nxx$NETSyy\nN1 ; C1.1\n",
       "BRD.N1 BRD.C1.1 BRD.C1", "1n"},
      {"nets pass ends at the end marker", "$NETS\nN1 ; C1.1\n$END\nN2 ; C2.1\n",
       "BRD.N1 BRD.C1.1 BRD.C1", "NotHit"},
      {"end marker before the nets", "$END\n$NETS\nN1 ; C1.1\n", "", "NotHit"},
      {"no net section", "$PACKAGES\nCAP ! 1n ; C1\nN1 ; C1.1\n", "", "NotHit"},
      {"lines before any marker", "N0 ; C1.1\n$NETS\nN1 ; C1.1\n", "BRD.N1 BRD.C1.1 BRD.C1",
       "NotHit"},
      {"package pass ends at the next nets marker",
       "$PACKAGES\nCAP ! 1n ; C1\n$NETS\nN1 ; C1.1\n$PACKAGES\nCAP ! 2n ; C1\n",
       "BRD.N1 BRD.C1.1 BRD.C1", "1n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cUnitArena arena;
    cNetFile reader(arena);
    reader.LoadNetText(c.text, "f", "BRD");
    EXPECT_EQ(Keys(reader.units()), c.keys);
    // Three units means N1 was read with pin C1.1 and part C1, so units[2] is C1.
    const bool has_part = reader.units().size() == 3;
    EXPECT_EQ(has_part ? reader.units()[2]->GetData("MODEL") : "NotHit", c.c1_model);
  }
}

TEST_F(NetFileTest, CarriageReturnsBeforeLineEndsAreDropped) {
  // The "\r" before each line end is dropped, so the continuation " U1.2" still joins N1 and the
  // package line names "C1".
  Load("$PACKAGES\r\nCAP ! 1n ; C1\r\n$NETS\r\nN1 ; C1.1\r\n U1.2\r\n$END\r\n");
  EXPECT_EQ(Keys(reader_.units()), "BRD.N1 BRD.C1.1 BRD.C1 BRD.U1.2 BRD.U1");
  EXPECT_EQ(Unit(2).GetData("MODEL"), "1n");
  EXPECT_EQ(Unit(2).GetData("IMP"), "1");
}

TEST(NetFileLoadTest, MissingFileFailsWithItsReport) {
  cUnitArena arena;
  cNetFile reader(arena);
  // A path that cannot be opened gives a Status with exit code 1 and both report texts, and no
  // units.
  const Status status = reader.LoadNetFile("/nonexistent/board.net", "BRD");
  EXPECT_EQ(status.exit_code(), 1);
  EXPECT_EQ(status.out(),
            "[File2Net] *** error  入力ファイル(/nonexistent/board.net)を開けません\n");
  EXPECT_EQ(status.err(), "Error: [File2Net] *** error  入力ファイルを開けません\n");
  EXPECT_TRUE(reader.units().empty());
}

}  // namespace
