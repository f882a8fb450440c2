// Fuzz target of the project file reader: whatever it loads must save to a
// text that loads again and saves to the same bytes, up to the unit and
// list numbers. Those count only where they change from line to line, so
// units without entries, which take a number but write no line, vanish on
// the reload and the numbers after them move down.

#include <map>
#include <string>

#include "common/keywords.h"
#include "common/project_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// The project of `text`, saved; false when the text is refused.
bool LoadAndSave(std::string_view text, std::string* saved) {
  cProject prj;
  cNullStream err;
  if (!cPrjCtrl::LoadProjectText(prj, text, "fuzz.prj", err).ok()) return false;
  *saved = ProjectText(prj);
  return true;
}

// The numbering of one section while its lines are read: the last number of
// each field and how often the unit or list began anew.
struct cNumbering {
  std::string list, unit;
  int lists = -1, units = -1;

  // The line's numbers replaced by how often they changed; a new list
  // begins its units anew.
  std::string Renumber(std::string_view numbers_list, std::string_view numbers_unit) {
    if (lists < 0 || numbers_list != list) {
      ++lists;
      units = -1;
    }
    if (units < 0 || numbers_unit != unit) ++units;
    list = numbers_list;
    unit = numbers_unit;
    return std::to_string(lists) + "/" + std::to_string(units);
  }
};

// The value of the item `name:` that opens `*line`, taken off it.
std::string_view TakeNumber(std::string_view* line, const std::string& name) {
  const std::string head = name + ":";
  if (!line->starts_with(head)) return {};
  line->remove_prefix(head.size());
  const std::string_view value = line->substr(0, line->find(','));
  line->remove_prefix(value.size());
  return value;
}

// `saved` with the numbers of each line of a numbered section replaced as
// cNumbering does, so that two saves of one project compare equal.
std::string NumbersWhereTheyChange(std::string_view saved) {
  std::map<std::string, cNumbering, std::less<>> sections;
  std::string out;
  for (size_t start = 0; start < saved.size();) {
    const size_t end = std::min(saved.find('\n', start), saved.size());
    std::string_view line = saved.substr(start, end - start);
    start = end + 1;
    const std::string_view tag = line.substr(0, kw::TagUL.size());
    if (tag != kw::TagFL && tag != kw::TagUL && tag != kw::TagRL && tag != kw::TagARL) {
      out.append(line).push_back('\n');
      continue;
    }
    line.remove_prefix(tag.size());
    const std::string_view list = TakeNumber(&line, kw::ULNumber);
    const std::string_view unit = TakeNumber(&line, kw::UnitNumber);
    out.append(tag).append(sections[std::string(tag)].Renumber(list, unit));
    out.append(line).push_back('\n');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string saved;
  if (!LoadAndSave(InputText(data, size), &saved)) return 0;
  std::string resaved;
  if (!LoadAndSave(saved, &resaved)) FailFuzz("a saved project is refused", saved, "");
  if (NumbersWhereTheyChange(resaved) != NumbersWhereTheyChange(saved)) {
    FailFuzz("saving the reloaded project changes it", saved, resaved);
  }
  return 0;
}
