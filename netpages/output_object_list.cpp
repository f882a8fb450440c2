#include "netpages/output_object_list.h"

#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/parallel.h"
#include "common/ul_list.h"
#include "common/unit.h"
#include "common/unit_list.h"
#include "netpages/net_page.h"
#include "netpages/page_names.h"
#include "netpages/path_terms.h"

namespace {

struct cNetPage {
  const cUnit* net;
  std::string file_name;
};

// The nets of `units`, in list order.
std::vector<cUnit*> NetsOf(const cUnitList& units) {
  std::vector<cUnit*> nets;
  for (cUnit* u : units) {
    if (u->GetData(kw::TYPE) == kw::Net) nets.push_back(u);
  }
  return nets;
}

// Gives every net its configurations and "Linked", in list order, and
// returns the nets with their page file names.
std::vector<cNetPage> PrepareNets(const cUnitList& units) {
  const std::string status = Make_CF_OB_STATUS();
  const std::string detail = Make_CF_OB_DETAIL();
  const std::string pinlist = Make_CF_OB_PINLIST();
  const std::vector<cUnit*> net_units = NetsOf(units);
  std::vector<std::string_view> keys;
  keys.reserve(net_units.size());
  for (const cUnit* u : net_units) keys.push_back(u->GetData(kw::KEY));
  std::vector<std::string> names = PageNamesOf(keys);
  std::vector<cNetPage> nets;
  nets.reserve(net_units.size());
  for (size_t i = 0; i < net_units.size(); ++i) {
    cUnit* u = net_units[i];
    u->SetData(kw::CF_OB_STATUS, status);
    u->SetData(kw::CF_OB_DETAIL, detail);
    u->SetData(kw::CF_OB_PINLIST, pinlist);
    u->SetData(kw::Linked, names[i]);
    nets.push_back(cNetPage{u, std::move(names[i])});
  }
  return nets;
}

}  // namespace

namespace cOutputObjectList {

Status OutTXT_ObjectList(const cUnitList& units, const cULList& paths, std::string_view folder,
                         const cPageWriter& write_page) {
  const std::vector<cNetPage> nets = PrepareNets(units);
  if (nets.empty()) return Status::Ok();
  SetPathTerms(units);
  const cNetPageMaker maker(units, paths);
  // Making a page only reads the project, so pages are made and written on
  // several threads, each range of nets in one reused buffer. The messages
  // are kept by net and joined in list order.
  std::vector<std::string> errors(nets.size());
  ParallelForRanges(nets.size(), 1, [&](cRange range) {
    std::string page;
    for (size_t i = range.begin; i < range.end; ++i) {
      page.clear();
      maker.AppendPage(*nets[i].net, &page);
      page += "<br>\n";
      const std::string path = std::string(folder) + nets[i].file_name;
      std::string error;
      if (!write_page(path, page, &error)) {
        errors[i] = "cannot write page file " + path + ": " + error + "\n";
      }
    }
  });
  std::string failures;
  for (const std::string& error : errors) failures += error;
  if (failures.empty()) return Status::Ok();
  return Status::ErrorRunGoesOn(kExitInputError, failures);
}

}  // namespace cOutputObjectList
