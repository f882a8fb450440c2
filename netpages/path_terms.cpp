/*
 * Turns a pin's R_TERMS into its PATH_TERMS. Each blank-separated description is searched for the
 * texts of an ordered rule table, and the first match becomes an icon image linked with the pin's
 * KEY and Linked. A description that no rule matches is escaped instead. SetPathTerms stores the
 * result only on Pin units and leaves the others untouched.
 */
#include "netpages/path_terms.h"

#include <array>

#include "common/keywords.h"
#include "common/string_helpers.h"
#include "common/unit.h"
#include "common/unit_list.h"
#include "netpages/display_path.h"
#include "netpages/html_builders.h"
#include "netpages/html_escape.h"

namespace {

struct cTermRule {
  std::string text;  // searched anywhere in a description
  std::string_view icon;
};

// Tested in this order; the first rule whose text occurs in a description
// gives its icon, so "io-IC" must come before "o-IC". The part kinds count
// after a "-".
const std::array<cTermRule, 15>& TermRules() {
  // Built on first use; a function-local static is initialized once, even when several threads
  // call this at once.
  static const std::array<cTermRule, 15> rules{{
      {kw::DirectH, "DirectH.bmp"},
      {kw::DirectL, "DirectL.bmp"},
      {kw::PD, "pd.bmp"},
      {kw::PU, "pu.bmp"},
      {kw::PATHCAP, "pathcap.bmp"},
      {kw::NonConnect, "NonConnect.bmp"},
      {kw::i_IC, "IC_i.bmp"},
      {kw::io_IC, "IC_io.bmp"},
      {kw::o_IC, "IC_o.bmp"},
      {"-" + kw::TermIC, "IC_x.bmp"},
      {"-" + kw::TermD, "D_x.bmp"},
      {"-" + kw::TermQ, "Q_x.bmp"},
      {"-" + kw::TermU, "U_x.bmp"},
      {"-" + kw::TermCN, "CN_x.bmp"},
      {kw::OPEN, "OPEN.bmp"},
  }};
  return rules;
}

}  // namespace

std::string_view TermIconFile(std::string_view description) {
  for (const cTermRule& rule : TermRules()) {
    if (description.find(rule.text) != std::string_view::npos) return rule.icon;
  }
  return {};
}

std::string PathTermsText(const cUnit& pin) {
  const std::string& key = pin.GetData(kw::KEY);
  const std::string& linked = pin.GetData(kw::Linked);
  std::string text;
  for (const std::string& description : SplitBySpace(pin.GetData(kw::R_TERMS))) {
    const std::string_view icon = TermIconFile(description);
    if (icon.empty()) {
      text += HtmlEscape(description) + " ";
      continue;
    }
    // No blank follows an icon, so consecutive icons sit side by side, unlike the text
    // descriptions.
    text += HTML_Link(HTML_Img(IconPath(icon)), key, linked);
  }
  return text;
}

void SetPathTerms(cUnit& u) {
  if (u.GetData(kw::TYPE) != kw::Pin) return;
  u.SetData(kw::PATH_TERMS, PathTermsText(u));
}

void SetPathTerms(const cUnitList& units) {
  for (cUnit* u : units) SetPathTerms(*u);
}
