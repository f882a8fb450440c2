/*
 * Builds the HTML property table of a unit. MakeTableDevice joins, in this order, a title, a fixed
 * header row of category and name, one row per entry the configuration selects, and the closing
 * tag. Entry categories and values are escaped, but titles and captions go in as given. Only with
 * a non-empty configuration do the Status and R_JUDGE cells get a class from their value; every
 * other value cell gets the NORM class.
 */
#include "netpages/property_table.h"

#include "common/keywords.h"
#include "common/unit.h"
#include "netpages/html_escape.h"

namespace {

// The class of a judgement value.
const std::string& JudgementClass(std::string_view val) {
  // Tests run in order: exact OK or "Act" first, then NotHit, then any value containing NG or
  // equal to "NotAct", then Warning. Anything else, the empty value included, is NON.
  if (val == kw::OK || val == "Act") return kw::OK;
  if (val == kw::NotHit) return kw::NON;
  if (val.find(kw::NG) != std::string_view::npos || val == "NotAct") return kw::NG;
  if (val == kw::Warning) return kw::Warning;
  return kw::NON;
}

// The opening of the value cell of category `cat` with value `val`.
std::string ValueCellStart(std::string_view configuration, std::string_view cat,
                           std::string_view val) {
  const bool judged = !configuration.empty() && (cat == kw::Status || cat == kw::R_JUDGE);
  if (!judged) return "<td class=\"" + kw::NORM + "\">";
  const std::string& cls = JudgementClass(val);
  // A warning cell has always been opened with blanks around its "=".
  if (cls == kw::Warning) return "<td class = \"" + cls + "\">";
  return "<td class=\"" + cls + "\">";
}

std::string MakeRow(std::string_view configuration, const cInfo& info) {
  std::string row = "<tr><th>" + HtmlEscape(info.cat) + "</th>";
  row += ValueCellStart(configuration, info.cat, info.val);
  row += HtmlEscape(info.val) + "</td></tr>\n";
  return row;
}

}  // namespace

std::string MakeRowsAll(const cUnit& unit, std::string_view configuration) {
  // The rows begin with a "<br>", which lands inside the table right after the header row.
  std::string rows = "<br>";
  for (const cInfo& info : unit.entries()) {
    if (!configuration.empty() && configuration.find(info.cat) == std::string_view::npos) continue;
    rows += MakeRow(configuration, info);
  }
  return rows;
}

namespace cTable {

std::string MakeTableTitle(std::string_view title) {
  if (title.empty()) return "<br>";
  std::string text = "<h3>【 ";
  text += title;
  text += " 】</h3>";
  return text;
}

std::string MakeRowHeader(std::initializer_list<std::string_view> captions) {
  std::string text =
      "<br><table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" bordercolor=\"#333333\">"
      "<tr style=\"background:#ccccff\">";
  for (std::string_view caption : captions) {
    text += "<th>";
    text += caption;
    text += "</th>";
  }
  text += "</tr>\n";
  return text;
}

std::string MakeRowFooter() { return "</table>"; }

std::string MakeTableDevice(const cUnit& unit, std::string_view title,
                            std::string_view configuration) {
  return MakeTableTitle(title) + MakeRowHeader({kw::Category, kw::Name}) +
         MakeRowsAll(unit, configuration) + MakeRowFooter();
}

}  // namespace cTable
