/*
 * Checks the record parsers of cOtherFile on single lines. _MakeRule makes a list with one unit
 * per item closed by ";", whose fields are each closed by "," and split at their first ":".
 * _MakeCon makes connections from such items, _MakePrjParam merges all items into one unit, and
 * the _Separate helpers strip one leading tag. In the expected text, a list's system type stands
 * before ":" and each unit's sub-header before "{".
 */
#include <gtest/gtest.h>

#include <string>

#include "common/unit_arena.h"
#include "import/other_file.h"
#include "record_text.h"

namespace {

struct cCase {
  std::string input;
  std::string want;
};

TEST(MakeRuleTest, ReadsItemsFieldsAndTags) {
  // An item without its closing ";" and a field without its closing "," are dropped. A leading
  // "[osCount]" goes to the list, a following "[sRes]" to the unit and a "<NAST>" to its field.
  // Tags count only at the very start, one of each kind, and a field without ":" gets an empty
  // name.
  const cCase cases[] = {
      {"REF:R1,;VALUE:10k,;", ":NotHit{REF=R1<NotHit>;}|NotHit{VALUE=10k<NotHit>;}"},
      {"REF:R1,;VALUE:10k", ":NotHit{REF=R1<NotHit>;}"},  // no closing ";"
      {"REF:R1;", ":NotHit{}"},                           // no closing ","
      {";", ":NotHit{}"},
      {"", ":"},
      {";VALUE:10k,;", ":NotHit{}|NotHit{VALUE=10k<NotHit>;}"},
      {"REF:R1,;\r", ":NotHit{REF=R1<NotHit>;}"},  // the line's CR is ignored
      {"[osCount]REF:R1,;", "[osCount]:NotHit{REF=R1<NotHit>;}"},
      {"REF:R1,;[osCount]", ":NotHit{REF=R1<NotHit>;}"},
      {"[sRes]<NAST>REF:U*,;", ":[sRes]{REF=U*<<NAST>>;}"},
      {"[sJudge][sRes]X:1,;", ":[sJudge]{[sRes]X=1<NotHit>;}"},
      {"<AST>REF:R*,;VALUE:10k,MODEL:RC0603,;",
       ":NotHit{REF=R*<<AST>>;}|NotHit{VALUE=10k<NotHit>;MODEL=RC0603<NotHit>;}"},
      {"REF:<AST>R*,;", ":NotHit{REF=<AST>R*<NotHit>;}"},
      {"<ssContain>A:1,<ssNot>B:2,<ssMojiTanni>C:3,<NAST>D:4,;",
       ":NotHit{A=1<<ssContain>>;B=2<<ssNot>>;C=3<<ssMojiTanni>>;D=4<<NAST>>;}"},
      {"PATH:C:\\a\\b,;", ":NotHit{PATH=C:\\a\\b<NotHit>;}"},
      {"REF: R1,\tX\t:\ty ,;", ":NotHit{REF= R1<NotHit>;\tX\t=\ty <NotHit>;}"},
      {"NOCOLON,;", ":NotHit{=NOCOLON<NotHit>;}"},
      {"A:1,<AST>A:2,;", ":NotHit{A=2<<AST>>;}"},  // the later field wins
      {"A:1,ignored;B:2,;tail", ":NotHit{A=1<NotHit>;}|NotHit{B=2<NotHit>;}"},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.input);
    cUnitArena arena;
    // A new arena for each case keeps the cases' units apart.
    EXPECT_EQ(ListText(cOtherFile::_MakeRule(c.input, arena)), c.want);
  }
}

TEST(MakeConTest, TakesItemsNamingBothKeys) {
  // Only an item whose "KeyA" and "KeyB" are both present and not empty makes a connection. Names
  // must match in letter case, tags are not stripped so "<AST>KeyA" is another name, and values
  // keep their blanks and later colons.
  const cCase cases[] = {
      {"KeyA:A1,KeyB:B1,;", "A1-B1"},
      {"KeyA:N.U1.1,KeyB:N.R3.2,;KeyB:y,KeyA:x,;", "N.U1.1-N.R3.2 x-y"},
      {"KeyA:A1,;", ""},
      {"keyA:A1,KeyB:B1,;", ""},
      {"KeyA:A1,KeyB:,;", ""},
      {"KeyA:A1,KeyB:B1,KeyA:A2,;", "A2-B1"},
      {"KeyA:A1,KeyB:B1,", ""},      // no closing ";"
      {"KeyA:A1,KeyB:B1;", ""},      // the second field has no ","
      {"<AST>KeyA:x,KeyB:y,;", ""},  // no tags here
      {"[sRes]KeyA:x,KeyB:y,;", ""},
      {"Other:1,KeyA: a:b ,KeyB:c,;", " a:b -c"},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.input);
    cConList cons;
    cOtherFile::_MakeCon(c.input, cons);
    EXPECT_EQ(ConsText(cons), c.want);
  }
}

TEST(MakePrjParamTest, CleansCategoriesAndValues) {
  // Blanks are taken out of category names, a later field with the same name wins across items, a
  // leading sub-header is dropped, but a field tag stays in the name.
  const cCase cases[] = {
      {" FILE PATH :\tx y,;", "{FILEPATH=x y<NotHit>;}"},
      {"FILEPATH:a.txt,;", "{FILEPATH=a.txt<NotHit>;}"},
      {"A:1,B:2,;[sRes]A:3,C:4,;", "{A=3<NotHit>;B=2<NotHit>;C=4<NotHit>;}"},
      {"<AST>A:1,;", "{<AST>A=1<NotHit>;}"},  // no field tags in a parameter unit
      {"A:1,;B:2", "{A=1<NotHit>;}"},
      {"X,;", "{=X<NotHit>;}"},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(UnitText(cOtherFile::_MakePrjParam(c.input)), c.want);
  }
}

TEST(SeparateTagTest, RemovesOneTagAtTheStartOnly) {
  struct cTagCase {
    std::string (*separate)(std::string_view*);
    std::string input, tag, rest;
  };
  // The tag must start the text and is removed from it. No match leaves the text as it was and
  // returns "" for the system type or "NotHit" for the other two. A sub-header runs to its closing
  // "]", and "<ast>" does not match, since letter case counts.
  const cTagCase cases[] = {
      {cOtherFile::_SeparateSysType, "[osCount]A", "[osCount]", "A"},
      {cOtherFile::_SeparateSysType, "A[osCount]", "", "A[osCount]"},
      {cOtherFile::_SeparateSubHeader, "[sJudge][sRes]X", "[sJudge]", "[sRes]X"},
      {cOtherFile::_SeparateSubHeader, "[sResult]X", "[sResult]", "X"},
      {cOtherFile::_SeparateSubHeader, "[sRes]ultX", "[sRes]", "ultX"},
      {cOtherFile::_SeparateSubHeader, " [sRes]X", "NotHit", " [sRes]X"},
      {cOtherFile::_SeparateSubSubHeader, "<NAST>X", "<NAST>", "X"},
      {cOtherFile::_SeparateSubSubHeader, "<AST><NAST>X", "<AST>", "<NAST>X"},
      {cOtherFile::_SeparateSubSubHeader, "<ast>X", "NotHit", "<ast>X"},
  };
  for (const cTagCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::string_view text = c.input;
    EXPECT_EQ(c.separate(&text), c.tag);
    EXPECT_EQ(text, c.rest);
  }
}

}  // namespace
