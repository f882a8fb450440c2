#include "common/unit_file.h"

#include <optional>
#include <string>
#include <vector>

#include "common/changed_while_read.h"
#include "common/keywords.h"
#include "common/line_format.h"
#include "common/parallel.h"
#include "common/piece_writer.h"
#include "common/string_helpers.h"
#include "common/unit_arena.h"

void AppendEntryLines(std::string* text, const cUnit& u, std::string_view head) {
  int i = 0;
  for (const cInfo& info : u.entries()) {
    text->append(head);
    AppendItem(text, kw::UnitACT, u.GetAct());
    AppendRawItem(text, kw::InfoNumber, DecimalText(i++).view());
    AppendItem(text, kw::ACT, info.act);
    AppendItem(text, kw::CAT, info.cat);
    AppendLastItem(text, kw::VAL, info.val);
  }
}

void WriteEntryLines(std::ostream& out, const cUnit& u, std::string_view head) {
  std::string text;
  AppendEntryLines(&text, u, head);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool cEntryFields::Apply(std::string_view name, std::string_view value) {
  if (name == kw::ACT) {
    act = value;
  } else if (name == kw::CAT) {
    cat = value;
  } else if (name == kw::VAL) {
    val = value;
  } else {
    return false;
  }
  return true;
}

void cEntryFields::Store(cUnit& u) const {
  if (!cat.empty()) u.SetEntry(cat, val, act);
}

void cUnit2File::Text(std::ostream& out, const cUnit& u, std::string_view tag) {
  WriteEntryLines(out, u, tag);
}

cUnit cUnit2File::Load(const cSectionLines& lines) {
  cUnit result;
  for (std::string_view line : lines) {
    cEntryFields fields;
    ForEachLinePair(
        line, [&](std::string_view name, std::string_view value) { fields.Apply(name, value); });
    fields.Store(result);
  }
  return result;
}

namespace {

// The head of the lines of unit `unit_num`: the tag and "UnitNumber".
std::string_view UnitHead(std::string* head, int unit_num, std::string_view tag) {
  head->assign(tag);
  AppendRawItem(head, kw::UnitNumber, DecimalText(unit_num).view());
  return *head;
}

}  // namespace

void cUL2File::Text(std::ostream& out, const cUnit& u, int unit_num, std::string_view tag) {
  std::string head;
  WriteEntryLines(out, u, UnitHead(&head, unit_num, tag));
}

namespace {

// About a third of a megabyte of text per piece: unit lines run near 80
// bytes.
constexpr size_t kUnitLinesPerPiece = 4096;

}  // namespace

void cUL2File::Text(std::ostream& out, const cUnitList& ul, std::string_view tag) {
  Text(out, ul, tag, kUnitLinesPerPiece);
}

void cUL2File::Text(std::ostream& out, const cUnitList& ul, std::string_view tag,
                    size_t lines_per_piece) {
  // A unit weighs its lines and its head, so that units without entries
  // count too.
  const std::vector<size_t> starts = CutIntoPieces(
      ul.size(), lines_per_piece, [&](size_t i) { return ul[i]->entries().size() + 1; });
  WritePieces(out, starts, [&](size_t first, size_t end, std::string& text) {
    std::string head;
    for (size_t i = first; i < end; ++i) {
      AppendEntryLines(&text, *ul[i], UnitHead(&head, static_cast<int>(i), tag));
    }
  });
}

namespace {

// The entries read for the unit being filled. They are set on the unit when
// its lines end, so that its entry list is allocated once, at its full size.
class cPendingEntries {
 public:
  void Add(const cEntryFields& fields) {
    if (fields.cat.empty()) return;
    if (used_ == entries_.size()) entries_.emplace_back();
    entries_[used_++] = fields;  // the slots keep their strings' room
  }
  void StoreTo(cUnit& u) {
    u.Reserve(u.entries().size() + used_ + (NamesObject() ? 1 : 0));
    for (size_t i = 0; i < used_; ++i) entries_[i].Store(u);
    used_ = 0;
  }

 private:
  // Whether the unit is a part or a net. Loading a project gives those units
  // one more entry, "ObjectType", right after the unit list is read; room for
  // it now spares moving all their entries then.
  bool NamesObject() const {
    const std::string* type = nullptr;
    for (size_t i = 0; i < used_; ++i) {
      if (entries_[i].cat == kw::TYPE) type = &entries_[i].val;
    }
    return type != nullptr && (*type == kw::Ref || *type == kw::Net);
  }

  std::vector<cEntryFields> entries_;
  size_t used_ = 0;
};

}  // namespace

namespace {

// The number of the first "UnitNumber" item of `line` (last when `last`),
// or nothing when the line has none or it holds no number.
std::optional<int> UnitNumberOf(std::string_view line, bool last) {
  std::optional<int> found;
  bool seen = false;
  ForEachLinePair(line, [&](std::string_view name, std::string_view value) {
    if (name != kw::UnitNumber || (seen && !last)) return;
    seen = true;
    found = ParseLeadingInt(value);
  });
  return found;
}

// Whether a new unit begins at `line`, whatever came before `prev`: the
// line's first "UnitNumber" differs from the last one of `prev`.
bool StartsNewUnit(std::string_view prev, std::string_view line) {
  const std::optional<int> first = UnitNumberOf(line, false);
  const std::optional<int> before = UnitNumberOf(prev, true);
  return first && before && *first != *before;
}

// Reads the units of a group of lines into `read`. The first group starts
// inside unit 0; a later group starts where a new unit begins, so its first
// unit comes with its first "UnitNumber": a first line that now begins no
// unit changed since the lines were split.
bool LoadUnits(const cSectionLines& lines, bool first_group, cUnitArena& arena, cUnitList& read) {
  cUnit* filling = first_group ? arena.New() : nullptr;
  int filling_num = 0;
  cPendingEntries pending;
  cEntryFields fields;
  bool failed = false;
  for (std::string_view line : lines) {
    fields.Clear();
    ForEachLinePair(line, [&](std::string_view name, std::string_view value) {
      if (name != kw::UnitNumber) {
        fields.Apply(name, value);
        return;
      }
      const std::optional<int> num = ParseLeadingInt(value);
      if (!num) {
        failed = true;
      } else if (filling == nullptr || *num != filling_num) {
        if (filling != nullptr) {
          pending.StoreTo(*filling);
          read.Add(filling);
        }
        filling = arena.New();
        filling_num = *num;
      }
    });
    if (filling == nullptr) throw cChangedWhileRead();
    if (failed) return false;
    pending.Add(fields);
  }
  if (filling == nullptr) return true;
  pending.StoreTo(*filling);
  if (!lines.empty()) read.Add(filling);
  return true;
}

}  // namespace

bool cUL2File::Load(const cSectionLines& lines, cUnitArena& arena, cUnitList& out,
                    const cBetweenPasses& between) {
  return Load(lines, arena, out, ReaderCount(lines.bytes()), between);
}

bool cUL2File::Load(const cSectionLines& lines, cUnitArena& arena, cUnitList& out, size_t pieces,
                    const cBetweenPasses& between) {
  const std::vector<cSectionLines> groups =
      pieces > 1 ? lines.Split(pieces, StartsNewUnit) : std::vector<cSectionLines>{lines};
  EndPass(between);
  std::vector<cUnitArena*> arenas{&arena};
  while (arenas.size() < groups.size()) arenas.push_back(&arena.NewShard());
  std::vector<cUnitList> read(groups.size());
  std::vector<char> ok(groups.size());
  ParallelFor(groups.size(),
              [&](size_t i) { ok[i] = LoadUnits(groups[i], i == 0, *arenas[i], read[i]); });
  for (char group_ok : ok) {
    if (!group_ok) return false;
  }
  size_t total = out.size();
  for (const cUnitList& group : read) total += group.size();
  out.Reserve(total);
  for (const cUnitList& group : read) out.AddRange(group);
  return true;
}
