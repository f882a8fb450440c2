#include "common/con_file.h"

#include "common/keywords.h"
#include "common/line_format.h"
#include "common/string_helpers.h"
#include "common/unit.h"

const std::string& Bool2String(bool b) { return b ? kw::BoolTrue : kw::BoolFalse; }

void cCon2File::Text(std::ostream& out, const cConList& cons, std::string_view tag) {
  cLineWriter lines(out);
  for (const cCon& c : cons) {
    if (c.keyA.empty()) continue;
    std::string& line = lines.text();
    line.append(tag);
    AppendRawItem(&line, kw::KEY_A, c.keyA);
    AppendRawItem(&line, kw::KEY_B, c.keyB);
    if (c.A) AppendRawItem(&line, kw::CON_A, c.A->GetData(kw::KEY));
    if (c.B) AppendRawItem(&line, kw::CON_B, c.B->GetData(kw::KEY));
    AppendRawItem(&line, kw::AGAIN, Bool2String(c.again));
    line += ";\n";
    lines.EndLine();
  }
}

void cCon2File::Load(const std::vector<std::string_view>& lines, cConList& out) {
  for (std::string_view line : lines) out.Add(_1Gyo2Con(line));
}

cCon cCon2File::_1Gyo2Con(std::string_view items) {
  cCon con;
  std::string name;
  ForEachItem(items, [&](std::string_view item) {
    std::string value;
    const size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      value = DeleteTab(item);
    } else {
      name = DeleteSpace(DeleteTab(item.substr(0, colon)));
      value = DeleteTab(item.substr(colon + 1));
    }
    if (name == kw::AGAIN) {
      con.again = value == kw::BoolTrue;
    } else if (name == kw::KEY_A) {
      con.keyA = std::move(value);
    } else if (name == kw::KEY_B) {
      con.keyB = std::move(value);
    }
  });
  return con;
}
