#pragma once
// cOtherFile reads a tagged text file into eight containers, one per kind of
// record. Each line begins with its tag; the record behind it is parsed and
// joined to the tag's container:
//
//   "[+]"  units appended to addedUnits      "[>]"  a pair list to unitRecords
//   "[$]"  entries set on prjParam           "[os]" a unit list to osLists
//   "[&]"  connections appended to conList   "[or]" a unit list to orLists
//   "[@]"  a unit list to ruleLists          "[tb]" a unit list to tbLists
//   "[include]"  the file named by its "FILEPATH", relative to the folder of
//                the including file, read in place of the line
//
// Only the tags that occur in the reader's heads are taken; every other line
// is ignored, and so are lines whose text (after the comment, from the first
// "/", is cut off) begins with "[#]". So no record holds a "/", and an
// include names a file in the including file's folder. A library file
// (".qmxlib") is unscrambled with the reader's pass phrase before it is split
// into lines. A byte-order mark at the start of a file's text (of a library
// file's unscrambled text: its stored bytes are no text) is skipped.
//
// Record syntax: a record is items each ended by ";", an item is fields each
// ended by ",", a field is a category, ":" and a value. Text after the last
// ";" of a record or the last "," of an item is ignored. A record of a unit
// list may open with "[osCount]", an item with one of "[sJudge]", "[sAddTo]",
// "[sRes]", "[sFilter]", "[sTarget]", "[sPath]", "[sResult]", a field of a
// unit list with one of "<ssContain>", "<ssNot>", "<ssMojiTanni>", "<AST>",
// "<NAST>".

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/connection.h"
#include "common/status.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_arena.h"
#include "common/unit_list.h"
#include "import/library_file.h"

class cOtherFile {
 public:
  // Includes nest at most this deep below the file a load starts with.
  static constexpr size_t kMaxIncludeDepth = 64;

  // Every unit the reader makes lives in `arena` (the run's), so the units
  // outlive the reader. `pass_phrase` unscrambles library files.
  explicit cOtherFile(cUnitArena& arena,
                      std::string pass_phrase = std::string(kDefaultLibraryPassPhrase));
  cOtherFile(const cOtherFile&) = delete;
  cOtherFile& operator=(const cOtherFile&) = delete;

  // Reads the file `fn` and adds the records of its lines whose tags occur
  // in `heads` to the containers, in file order (a second load adds to the
  // first); an accepted include line reads its file in
  // place, with its own includes, before the next line. Every file read is
  // echoed to `out` between "<" and ">" (a library file as stored). A path
  // with an empty file name reads nothing. A file that cannot be opened, the
  // first file or an included one, fails with the texts of cQvFile::Read;
  // the records of the lines before it stay. An include that would enter a
  // file already being read, or go deeper than kMaxIncludeDepth, is skipped
  // with an error line naming the file on `err`, and reading goes on.
  Status LoadOtherFile(const std::string& fn, std::string_view heads, std::ostream& out,
                       std::ostream& err);

  // The records, in the order their lines were read. The units of the
  // unit lists live in the arena the reader was given.
  cULList ruleLists;     // "[@]"
  cULList unitRecords;   // "[>]": pair lists, key unit first, data unit second
  cConList conList;      // "[&]": held by keys only
  cUnit prjParam;        // "[$]"
  cULList osLists;       // "[os]"
  cULList orLists;       // "[or]"
  cULList tbLists;       // "[tb]"
  cUnitList addedUnits;  // "[+]"

  // The record parsers. Each reads one record (the line behind its tag) in
  // time linear in its length; malformed text is ignored, never an error.
  //
  // A unit list with sysType the record tag ("" when none) and one unit,
  // made in `arena`, per item: its act the item tag ("NotHit" when none),
  // one entry per field whose attribute is the field tag ("NotHit" when
  // none). Categories and values keep every byte; a field without ":" has
  // the empty category; a category given twice keeps the later field.
  static cUnitList _MakeRule(std::string_view buf, cUnitArena& arena);
  // Appends one connection, held by keys, per item whose fields "KeyA" and
  // "KeyB" (exact names, no tags) are both non-empty; a later field of a
  // name overrides an earlier one.
  static void _MakeCon(std::string_view v, cConList& cons);
  // The fields of all items in one unit, later items overriding earlier
  // ones; tabs and blanks leave each category, tabs leave each value.
  static cUnit _MakePrjParam(std::string_view v);

  // The tag that opens `*text`, removed from it, or the level's default:
  // "" for a record, "NotHit" for an item or a field. At most one tag.
  static std::string _SeparateSysType(std::string_view* text);
  static std::string _SeparateSubHeader(std::string_view* text);
  static std::string _SeparateSubSubHeader(std::string_view* text);

 private:
  struct cOpenFile;

  Status _EnterFile(const std::string& fn, std::vector<cOpenFile>& open, std::ostream& out,
                    std::ostream& err);
  // Takes one line; returns the path of an accepted include line.
  std::optional<std::string> _TakeLine(std::string_view line, std::string_view heads,
                                       const cOpenFile& file);

  cUnitArena& arena_;  // owns the units of every list above
  std::string pass_phrase_;
};

// Makes `*reader` on `arena` with the library pass phrase in force and
// loads `fn` into it, keeping the records whose tags occur in `heads`: the
// step of the programs that import a tagged text file. A pass phrase
// setting that is refused fails before anything is read.
Status LoadTaggedFile(cUnitArena& arena, const std::string& fn, std::string_view heads,
                      std::ostream& out, std::ostream& err, std::optional<cOtherFile>* reader);

// The failure that reading the tagged file `fn` would give when the link
// rules refuse a link on its path (CheckInputLinks); ok otherwise, and for
// a name that the reader skips without reading it.
Status CheckTaggedFileLinks(const std::string& fn);
