#include "common/project_file.h"

#include <vector>

#include "common/byte_order_mark.h"
#include "common/changed_while_read.h"
#include "common/con_file.h"
#include "common/keywords.h"
#include "common/object_builder.h"
#include "common/parallel.h"
#include "common/path_file.h"
#include "common/platform/file_io.h"
#include "common/platform/message_box.h"
#include "common/platform/save_target.h"
#include "common/project_text.h"
#include "common/rule_file.h"
#include "common/section_lines.h"
#include "common/unit_file.h"

namespace {

constexpr size_t kMinPieceConnections = 1 << 14;
// The section that takes `line` (without its line end), as SectionOfTag
// numbers them; kSectionCount for a line of no section. A section takes
// every line longer than its tag that begins with it.
size_t SectionIndexOf(std::string_view line) {
  if (line.size() <= cSectionLines::kTagLength) return kSectionCount;
  return SectionOfTag(line.substr(0, cSectionLines::kTagLength));
}

// The line of `text` that begins at `*start`, with its line feed if it has
// one; `*start` moves past it.
std::string_view TakeLine(std::string_view text, size_t* start) {
  const size_t feed = text.find('\n', *start);
  const size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
  const std::string_view whole = text.substr(*start, end - *start);
  *start = end;
  return whole;
}

// The item texts (tags cut off) of each section's lines, in file order.
struct cSections {
  cSectionLines pp{kw::TagPP}, fl{kw::TagFL}, ul{kw::TagUL}, cl{kw::TagCL}, pl{kw::TagPL},
      rl{kw::TagRL}, arl{kw::TagARL};

  // Sorts the lines of `text`, cut into parts that are sorted apart.
  explicit cSections(std::string_view text) {
    const std::vector<std::string_view> parts = SplitAtLines(text, ReaderCount(text.size()));
    std::vector<cSections> sorted(parts.size());
    ParallelFor(parts.size(), [&](size_t i) { sorted[i].Read(parts[i]); });
    for (const cSections& part : sorted) Append(part);
  }
  cSections() = default;

  void Read(std::string_view text) {
    for (size_t start = 0; start < text.size();) {
      const std::string_view whole = TakeLine(text, &start);
      if (cSectionLines* section = SectionOf(WithoutLineEnd(whole))) section->Add(whole);
    }
  }

  void Append(const cSections& later) {
    pp.Append(later.pp);
    fl.Append(later.fl);
    ul.Append(later.ul);
    cl.Append(later.cl);
    pl.Append(later.pl);
    rl.Append(later.rl);
    arl.Append(later.arl);
  }

  // The section that takes `line`, or null for a line of no section.
  cSectionLines* SectionOf(std::string_view line) {
    cSectionLines* const sections[kSectionCount] = {&pp, &fl, &ul, &cl, &pl, &rl, &arl};
    const size_t i = SectionIndexOf(line);
    return i < kSectionCount ? sections[i] : nullptr;
  }
};

// A section whose numbers cannot be read: the error the reader reports.
Status UnreadableSection() {
  return Status::Error(kExitInputError, ErrorBoxLine(ErrorReportText("cCon2File::Text(cUnit *u)")));
}

// What each section reader writes when the project file cannot be opened.
void ReportUnopened(std::ostream& err) {
  err << "cUnit2File失敗\n";
  err << "cUL2File失敗\n";
  err << "cUL2File失敗\n";
  err << "cCon2File失敗\n";
  err << "cPath2File失敗\n";
  ShowErrorBox(err, ErrorReportText("cCon2File::Text(cUnit *u)"));
  err << "cUL2File失敗\n";
  err.flush();
}

Status CannotRead(const std::string& path, const std::string& reason) {
  return Status::Error(kExitInputError, "cannot read project file " + path + ": " + reason + "\n");
}

}  // namespace

// A file that changed while it was loaded is reported as such, whatever
// the load made of its bytes.
Status cPrjCtrl::Load_PrjFile(cProject& prj, const std::string& path, std::ostream& err) {
  cReadFailure failure;
  const std::optional<cFileView> file = cFileView::Open(path, &failure);
  if (!file && !failure.missing) return CannotRead(path, failure.reason);
  if (!file) {
    ReportUnopened(err);
    return Status::Ok();
  }
  const Status status = IsProjectText(file->bytes())
                            ? LoadProjectText(prj, file->bytes(), path, err)
                            : CannotRead(path, "not a project file");
  if (!file->Unchanged(&failure)) return CannotRead(path, failure.reason);
  return status;
}

// The sections are read from the text's bytes after they were sorted, and
// each reader checks what the sorting found: a mismatch is a file that
// another process wrote meanwhile.
Status cPrjCtrl::LoadProjectText(cProject& prj, std::string_view text, const std::string& path,
                                 std::ostream& err, const cBetweenPasses& between) try {
  const cSections sections(SkipByteOrderMark(text));
  EndPass(between);
  prj.params.AddRange(cUnit2File::Load(sections.pp));
  if (!cUL2File::Load(sections.fl, prj.arena, prj.files, between)) return UnreadableSection();
  if (!cUL2File::Load(sections.ul, prj.arena, prj.units, between)) return UnreadableSection();

  const cKeyIndex index(prj.units);
  cCon2File::Load(sections.cl, prj.cons, between);
  cCL2UL::_link(index, prj.cons, prj.arena);
  cPath2File::Load(sections.pl, index, prj.paths, between);
  prj.objects.AddRange(Make_ObjectList(prj.units, prj.cons));

  err << "opened " << path << '\n';
  err.flush();
  if (!cULL2File::Load(sections.rl, prj.arena, prj.rules)) return UnreadableSection();
  cPL2OL::_link(prj.objects, prj.paths);

  if (!cUL2File::Load(sections.arl, prj.arena, prj.results, between)) return UnreadableSection();
  return Status::Ok();
} catch (const cChangedWhileRead& changed) {
  return CannotRead(path, changed.what());
}

void cPrjCtrl::WriteProject(std::ostream& out, const cProject& prj) {
  out << '\n';
  cUnit2File::Text(out, prj.params, kw::TagPP);
  out << '\n';
  cUL2File::Text(out, prj.files, kw::TagFL);
  out << '\n';
  cUL2File::Text(out, prj.units, kw::TagUL);
  out << '\n';
  cCon2File::Text(out, prj.cons, kw::TagCL);
  out << '\n';
  cPath2File::Text(out, prj.paths, kw::TagPL);
  out << '\n';
  cULL2File::Text(out, prj.rules, kw::TagRL);
  out << '\n';
  cUL2File::Text(out, prj.results, kw::TagARL);
  out << '\n';
}

namespace {

Status CannotWrite(const std::string& error) {
  return Status::Error(kExitInputError, "cannot write project file " + error + "\n");
}

// Whether the file that a save to `target` would replace may be a project,
// so that a netlist, table or tagged file given in the output's place is
// not lost. Only the file that the check found is judged.
bool MayBeAProject(const cSaveTarget& target) {
  return target.replaced() < 0 || FileMayBeAProject(target.replaced());
}

bool WriteWholeProject(std::ostream& out, const cProject& prj) {
  cPrjCtrl::WriteProject(out, prj);
  return true;
}

}  // namespace

Status cPrjCtrl::OpenProjectSaveTarget(const std::string& path,
                                       std::optional<cSaveTarget>* target) {
  std::string error;
  *target = cSaveTarget::Open(path, &error);
  if (!*target) return CannotWrite(error);
  if (!MayBeAProject(**target)) return CannotWrite(path + ": not a project file: not replaced");
  return Status::Ok();
}

Status cPrjCtrl::Save_PrjFile(const cProject& prj, const cSaveTarget& target) {
  std::string error;
  if (target.Save([&prj](std::ostream& out) { return WriteWholeProject(out, prj); }, &error)) {
    return Status::Ok();
  }
  return CannotWrite(error);
}

Status cPrjCtrl::Clear_PrjFile(const std::string& path) {
  std::optional<cSaveTarget> target;
  const Status status = OpenProjectSaveTarget(path, &target);
  if (!status.ok()) return status;
  std::string error;
  const auto one_line_end = [](std::ostream& out) { return static_cast<bool>(out << '\n'); };
  return target->Save(one_line_end, &error) ? Status::Ok() : CannotWrite(error);
}

// The lookups run in pieces on several threads; the misses then take their
// units, one each, in connection order on this one.
void cCL2UL::_link(const cKeyIndex& units, cConList& cons, cUnitArena& arena) {
  ParallelForRanges(cons.size(), kMinPieceConnections, [&](cRange r) {
    for (size_t i = r.begin; i < r.end; ++i) {
      cons[i].A = units.Find(cons[i].keyA);
      cons[i].B = units.Find(cons[i].keyB);
    }
  });
  for (cCon& c : cons) {
    if (c.A == nullptr) c.A = arena.NewNullUnit();
    if (c.B == nullptr) c.B = arena.NewNullUnit();
  }
}
