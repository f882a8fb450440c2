// The tagged text reader. Includes are followed with a stack of open files
// instead of recursion, so a deep or circular include chain cannot exhaust
// the call stack: a file already on the stack, or one level more than
// kMaxIncludeDepth allows, is skipped with a message. Lines are views into
// the file's text, so reading is linear in the size of the files.

#include "import/other_file.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/byte_order_mark.h"
#include "common/keywords.h"
#include "common/platform/message_box.h"
#include "common/platform/path_split.h"
#include "import/input_file.h"
#include "import/qv_file.h"
#include "import/tagged_line.h"

struct cOtherFile::cOpenFile {
  std::string path;      // as it was named
  std::string identity;  // the canonical path, for finding include cycles
  std::string text;      // unscrambled content
  size_t pos = 0;        // where the next line begins
};

namespace {

enum class cLineKind { kAdded, kParam, kCon, kRule, kUnitRecord, kOs, kOr, kTb, kInclude };

struct cLineTag {
  const std::string* tag;
  cLineKind kind;
};

// The line tags in the order they are tried.
const cLineTag kLineTags[] = {
    {&kw::TagPlus, cLineKind::kAdded},
    {&kw::TagDollar, cLineKind::kParam},
    {&kw::TagConRecord, cLineKind::kCon},
    {&kw::TagAt, cLineKind::kRule},
    {&kw::TagUnitRecord, cLineKind::kUnitRecord},
    {&kw::TagOs, cLineKind::kOs},
    {&kw::TagOr, cLineKind::kOr},
    {&kw::TagTb, cLineKind::kTb},
    {&kw::TagInclude, cLineKind::kInclude},
};

// The canonical form of `path`, so that two names of one file compare
// equal; the path itself when it has none.
std::string FileIdentity(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : canonical.string();
}

// Whether the reader reads a file named `fn`: a library, or a file whose
// name is more than an extension.
bool ReaderOpensFile(const std::string& fn) {
  const cPathParts parts = SplitPath(fn);
  return parts.ext == kLibraryExtension || !parts.name.empty();
}

// The file that an include record of `including` names: the drive and folder
// of the including file's path, then the record's "FILEPATH" as it stands.
std::string IncludePath(const std::string& including, const std::string& filepath) {
  const cPathParts parts = SplitPath(including);
  return parts.drive + parts.dir + filepath;
}

// Parses a record of any kind but include and joins it to its container.
void JoinRecord(cLineKind kind, std::string_view record, cUnitArena& arena, cOtherFile& to) {
  switch (kind) {
    case cLineKind::kAdded:
      to.addedUnits.AddRange(cOtherFile::_MakeRule(record, arena));
      break;
    case cLineKind::kParam:
      to.prjParam.AddRange(cOtherFile::_MakePrjParam(record));
      break;
    case cLineKind::kCon:
      cOtherFile::_MakeCon(record, to.conList);
      break;
    case cLineKind::kRule:
      to.ruleLists.AddList(cOtherFile::_MakeRule(record, arena));
      break;
    case cLineKind::kUnitRecord:
      to.unitRecords.AddList(cOtherFile::_MakeRule(record, arena));
      break;
    case cLineKind::kOs:
      to.osLists.AddList(cOtherFile::_MakeRule(record, arena));
      break;
    case cLineKind::kOr:
      to.orLists.AddList(cOtherFile::_MakeRule(record, arena));
      break;
    case cLineKind::kTb:
      to.tbLists.AddList(cOtherFile::_MakeRule(record, arena));
      break;
    case cLineKind::kInclude:
      break;  // the reader follows includes itself
  }
}

}  // namespace

cOtherFile::cOtherFile(cUnitArena& arena, std::string pass_phrase)
    : arena_(arena), pass_phrase_(std::move(pass_phrase)) {}

Status cOtherFile::LoadOtherFile(const std::string& fn, std::string_view heads, std::ostream& out,
                                 std::ostream& err) {
  std::vector<cOpenFile> open;
  Status status = _EnterFile(fn, open, out, err);
  while (status.ok() && !open.empty()) {
    cOpenFile& file = open.back();
    const std::optional<std::string_view> line = NextTaggedLine(file.text, &file.pos);
    if (!line) {
      open.pop_back();
      continue;
    }
    const std::optional<std::string> include = _TakeLine(*line, heads, file);
    if (include) status = _EnterFile(*include, open, out, err);
  }
  return status;
}

Status cOtherFile::_EnterFile(const std::string& fn, std::vector<cOpenFile>& open,
                              std::ostream& out, std::ostream& err) {
  if (!ReaderOpensFile(fn)) return Status::Ok();
  const bool library = SplitPath(fn).ext == kLibraryExtension;
  cOpenFile file{fn, FileIdentity(fn), "", 0};
  for (const cOpenFile& entered : open) {
    if (entered.identity != file.identity) continue;
    ShowErrorBox(err, "include cycle: " + fn + " is already being read; include skipped\n");
    return Status::Ok();
  }
  if (open.size() > kMaxIncludeDepth) {
    ShowErrorBox(err, "include too deep: " + fn + " lies more than " +
                          std::to_string(kMaxIncludeDepth) + " includes down; include skipped\n");
    return Status::Ok();
  }
  Status status = cQvFile::Read(fn, out, &file.text);
  if (!status.ok()) return status;
  if (library) file.text = Buf2Enc(file.text, pass_phrase_);
  // Lines begin after a byte-order mark; the echo keeps it.
  file.pos = file.text.size() - SkipByteOrderMark(file.text).size();
  open.push_back(std::move(file));
  return Status::Ok();
}

std::optional<std::string> cOtherFile::_TakeLine(std::string_view line, std::string_view heads,
                                                 const cOpenFile& file) {
  line = DeleteComment(line);
  if (line.starts_with(kw::TagComment)) return std::nullopt;
  for (const cLineTag& tag : kLineTags) {
    if (CompareHeadTag(heads, line, *tag.tag) != 0) continue;
    const std::string_view record = line.substr(tag.tag->size());
    if (tag.kind == cLineKind::kInclude) {
      return IncludePath(file.path, _MakePrjParam(record).GetData(kw::FILEPATH));
    }
    JoinRecord(tag.kind, record, arena_, *this);
    return std::nullopt;
  }
  return std::nullopt;
}

Status LoadTaggedFile(cUnitArena& arena, const std::string& fn, std::string_view heads,
                      std::ostream& out, std::ostream& err, std::optional<cOtherFile>* reader) {
  std::string phrase;
  Status status = LibraryPassPhrase(std::getenv(kLibraryPassPhraseVariable), &phrase);
  if (!status.ok()) return status;
  reader->emplace(arena, phrase);
  return (*reader)->LoadOtherFile(fn, heads, out, err);
}

Status CheckTaggedFileLinks(const std::string& fn) {
  return ReaderOpensFile(fn) ? CheckInputLinks(kTableReader, fn) : Status::Ok();
}
