/*
 * Turns an input's raw bytes into the content faults the chain tells the user, and after
 * QM_ExtToUnits judges whether a user's tagged file changed anything on the board. The netlist and
 * table checks look for their marker or header first, and the shared encoding check runs after
 * them. A library file is first unscrambled with the pass phrase from the environment and checked
 * as that text. TaggedFileSetNothing reloads the file as the program reads it and collects the KEY
 * fields of the records it merges; only when there are such keys does it load the project and ask
 * cBoardKeys whether any of them meets a unit.
 */
#include "chain/input_checks.h"

#include <cstdlib>
#include <optional>
#include <ostream>

#include "chain/board_keys.h"
#include "chain/table_layout.h"
#include "chain/text_encoding.h"
#include "common/keywords.h"
#include "common/platform/path_split.h"
#include "common/project.h"
#include "common/project_file.h"
#include "common/unit_arena.h"
#include "import/library_file.h"
#include "import/other_file.h"
#include "import/part_file.h"

namespace {

constexpr std::string_view kNetsMarker = "$NETS";

// `scrambled` is passed through as true only for text unscrambled from a library file; nothing is
// added when EncodingFault finds nothing.
void AddEncodingFault(const std::string& shown, std::string_view text, bool scrambled,
                      std::vector<cInputFault>* faults) {
  if (std::optional<cInputFault> fault = EncodingFault(shown, text, scrambled)) {
    faults->push_back(std::move(*fault));
  }
}

// The "KEY" fields of the key items of the records that QM_ExtToUnits
// merges: those with a key item and a data item.
std::vector<const cInfo*> RecordKeys(const cULList& records, size_t* merged) {
  std::vector<const cInfo*> keys;
  *merged = 0;
  for (const cUnitList& record : records) {
    // A record with fewer than two items has no data item and is not merged, so it neither counts
    // nor gives keys: records of sizes 1, 2 and 3 make *merged 2.
    if (record.size() < 2) continue;
    ++*merged;
    // Only the first item, the key item, is searched, and every KEY field in it is collected, so
    // one record can give several keys. The pointers point into `records`, which must outlive the
    // result.
    for (const cInfo& field : record[0]->entries()) {
      if (field.cat == kw::KEY) keys.push_back(&field);
    }
  }
  return keys;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Why keys such as `key` meet no unit of the board, and what to check.
std::string KeysOffBoard(const std::string& key, const std::string& prefix,
                         const cBoardKeys& board) {
  // The example is left out when the board has no first key, so the message never quotes an empty
  // key.
  const std::string example =
      board.FirstKey().empty() ? "" : " (such as " + Quoted(board.FirstKey()) + ")";
  const std::string told =
      "none of its keys, such as " + Quoted(key) + ", is on the board, whose keys";
  // With an empty prefix the board's keys begin with the netlist's path, so the advice is to give
  // a prefix rather than to check one.
  if (prefix.empty()) {
    return told + " begin with the netlist's path, since the key prefix is empty" + example +
           ": give the chain the key prefix that the file's keys begin with";
  }
  return told + " begin with the key prefix " + Quoted(prefix) + example +
         ": check that the file's keys begin with " + Quoted(prefix + ".");
}

}  // namespace

std::vector<cInputFault> NetlistFaults(const std::string& shown, std::string_view bytes) {
  std::vector<cInputFault> faults;
  // UTF-16 bytes are spared the marker search, since they would not hold the marker as single
  // bytes even in a netlist; they are left to the encoding check.
  if (!BeginsAsUtf16(bytes) && bytes.find(kNetsMarker) == std::string_view::npos) {
    faults.push_back({"holds no \"$NETS\", the marker before its nets: is it a netlist?", {}});
  }
  AddEncodingFault(shown, bytes, false, &faults);
  return faults;
}

std::vector<cInputFault> TableFaults(const std::string& shown, std::string_view bytes,
                                     std::string* numbers) {
  std::vector<cInputFault> faults;
  std::optional<cTableHeader> header;
  // UTF-16 bytes are not split into lines or read for a header, which leaves only the encoding
  // check.
  if (!BeginsAsUtf16(bytes)) {
    const std::vector<std::string_view> lines = TableLines(bytes);
    cInputFault fault;
    // An empty table is read as an empty first line rather than indexing past the end of `lines`.
    header = ReadTableHeader(lines.empty() ? std::string_view() : lines[0], &fault);
    if (!header) faults.push_back(std::move(fault));
    // Data lines are compared with the header only when a header was read.
    std::optional<cInputFault> misread = header ? MisreadLines(lines, *header) : std::nullopt;
    if (misread) faults.push_back(std::move(*misread));
  }
  AddEncodingFault(shown, bytes, false, &faults);
  *numbers = faults.empty() ? BomNumbers(*header) : "";
  return faults;
}

std::vector<cInputFault> TaggedFileFaults(const std::string& shown, std::string_view bytes) {
  std::vector<cInputFault> faults;
  // Only a library file, told by its extension, needs the pass phrase; any other file is checked
  // as stored.
  if (SplitPath(shown).ext != kLibraryExtension) {
    AddEncodingFault(shown, bytes, false, &faults);
    return faults;
  }
  std::string phrase;
  // getenv gives null when the variable is unset, and LibraryPassPhrase gets that null as it is.
  const Status status = LibraryPassPhrase(std::getenv(kLibraryPassPhraseVariable), &phrase);
  if (!status.ok()) {
    const std::string& why = status.err();
    // Only the error's first line is kept, so the fault stays one line; with no newline, find
    // gives npos and substr keeps the whole error.
    faults.push_back({"cannot be unscrambled: " + why.substr(0, why.find('\n')), {}});
    return faults;
  }
  AddEncodingFault(shown, Buf2Enc(bytes, phrase), true, &faults);
  return faults;
}

std::string TaggedFileSetNothing(const std::string& path, const std::string& shown,
                                 const std::string& prefix, const std::string& project) {
  const std::string file = "the tagged file " + shown;
  // A stream without a buffer discards the loader's echo: writing to it only sets its bad bit.
  std::ostream discarded(nullptr);
  cUnitArena arena;
  std::optional<cOtherFile> reader;
  if (!LoadTaggedFile(arena, path, kw::TagUnitRecord, discarded, discarded, &reader).ok()) {
    return file + " cannot be read again to check that it set something on the board";
  }
  size_t merged = 0;
  const std::vector<const cInfo*> keys = RecordKeys(reader->unitRecords, &merged);
  // No merged record at all means the program had nothing to apply, the sign of a file that is not
  // a tagged file.
  if (merged == 0) {
    return file +
           " set nothing on the board: it holds no \"[>]\" record, the lines that"
           " QM_ExtToUnits reads: is it a tagged file?";
  }
  // Records keyed otherwise than by KEY are taken as they are, so the project is never loaded for
  // them.
  if (keys.empty()) return "";
  cProject board;
  if (!cPrjCtrl::Load_PrjFile(board, project, discarded).ok()) {
    return "the project " + project + " cannot be read to check what " + file + " set on the board";
  }
  // The check passes when any key meets a unit, while only the first key is quoted in the message.
  const cBoardKeys board_keys(board.units);
  if (board_keys.MeetsAny(keys)) return "";
  return file + " set nothing on the board: " + KeysOffBoard(keys[0]->val, prefix, board_keys);
}
