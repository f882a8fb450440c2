// The record parsers of cOtherFile. Records are cut with views, never by
// erasing from the front of a string, so a long record costs linear time.

#include <initializer_list>

#include "common/keywords.h"
#include "common/string_helpers.h"
#include "import/other_file.h"

namespace {

// The two field names of a connection record.
constexpr std::string_view kKeyA = "KeyA";
constexpr std::string_view kKeyB = "KeyB";

// Cuts `*text` at its first `sep`: `*piece` gets the text before it and
// `*text` keeps the text after it. False, with nothing changed, when `sep`
// is absent, so a piece without its closing separator is never taken.
bool CutNext(std::string_view* text, std::string_view* piece, char sep) {
  const size_t pos = text->find(sep);
  if (pos == std::string_view::npos) return false;
  *piece = text->substr(0, pos);
  text->remove_prefix(pos + 1);
  return true;
}

// Splits a field at its first ":" into category and value; without ":" the
// category is empty and the value the whole field.
void SplitField(std::string_view field, std::string_view* cat, std::string_view* val) {
  const size_t colon = field.find(':');
  if (colon == std::string_view::npos) {
    *cat = {};
    *val = field;
    return;
  }
  *cat = field.substr(0, colon);
  *val = field.substr(colon + 1);
}

std::string SeparateTag(std::string_view* text, std::initializer_list<const std::string*> tags,
                        const std::string& none) {
  for (const std::string* tag : tags) {
    if (text->starts_with(*tag)) {
      text->remove_prefix(tag->size());
      return *tag;
    }
  }
  return none;
}

}  // namespace

std::string cOtherFile::_SeparateSysType(std::string_view* text) {
  return SeparateTag(text, {&kw::TagOsCount}, std::string());
}

std::string cOtherFile::_SeparateSubHeader(std::string_view* text) {
  return SeparateTag(text,
                     {&kw::SubJudge, &kw::SubAddTo, &kw::SubRes, &kw::SubFilter, &kw::SubTarget,
                      &kw::SubPath, &kw::SubResult},
                     kw::NotHit);
}

std::string cOtherFile::_SeparateSubSubHeader(std::string_view* text) {
  return SeparateTag(
      text, {&kw::MarkSsContain, &kw::MarkSsNot, &kw::MarkSsMojiTanni, &kw::MarkAST, &kw::MarkNAST},
      kw::NotHit);
}

cUnitList cOtherFile::_MakeRule(std::string_view buf, cUnitArena& arena) {
  cUnitList list;
  list.sysType = _SeparateSysType(&buf);
  std::string_view item;
  while (CutNext(&buf, &item, ';')) {
    cUnit* unit = arena.New();
    unit->act = _SeparateSubHeader(&item);
    std::string_view field;
    while (CutNext(&item, &field, ',')) {
      const std::string act = _SeparateSubSubHeader(&field);
      std::string_view cat, val;
      SplitField(field, &cat, &val);
      unit->SetData(cat, val);
      unit->SetActData(cat, act);
    }
    list.Add(unit);
  }
  return list;
}

void cOtherFile::_MakeCon(std::string_view v, cConList& cons) {
  std::string_view item;
  while (CutNext(&v, &item, ';')) {
    std::string_view key_a, key_b, field;
    while (CutNext(&item, &field, ',')) {
      std::string_view name, rest;
      SplitField(field, &name, &rest);
      if (name == kKeyA) key_a = rest;
      if (name == kKeyB) key_b = rest;
    }
    if (!key_a.empty() && !key_b.empty()) {
      cons.Add(nullptr, nullptr, std::string(key_a), std::string(key_b));
    }
  }
}

cUnit cOtherFile::_MakePrjParam(std::string_view v) {
  cUnit result;
  std::string_view item;
  while (CutNext(&v, &item, ';')) {
    cUnit item_unit;
    _SeparateSubHeader(&item);  // an item tag is dropped here
    std::string_view field;
    while (CutNext(&item, &field, ',')) {
      std::string_view cat, val;
      SplitField(field, &cat, &val);
      item_unit.SetData(DeleteSpace(DeleteTab(cat)), DeleteTab(val));
    }
    result.AddRange(item_unit);
  }
  return result;
}
