// Links between net pages of any names: every link to a net's page, and its
// "Linked", name the file that the page is written to, in bytes that a page
// declared UTF-8 keeps.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "netpages/output_object_list.h"
#include "tests/netpages/is_utf8.h"
#include "tests/netpages/test_units.h"

namespace {

constexpr std::string_view kFolder = "pages/";

// The pages of `nets`, each joined to the next by a pin, with one path
// through all of them so that every page's tree links to every net; by
// file name.
std::map<std::string, std::string> PagesOf(cTestUnits& units, const std::vector<cUnit*>& nets) {
  cUnitList all;
  cUnitList path;
  for (cUnit* net : nets) {
    cUnit* pin = units.Pin("B.R" + std::to_string(all.size()), "1");
    for (cUnit* u : {net, pin}) {
      all.Add(u);
      path.Add(u);
    }
  }
  cULList paths;
  paths.Add(std::move(path));
  std::map<std::string, std::string> pages;
  std::mutex mutex;
  const Status status = cOutputObjectList::OutTXT_ObjectList(
      all, paths, kFolder, [&](const std::string& path, std::string_view bytes, std::string*) {
        const std::lock_guard<std::mutex> lock(mutex);
        pages[path.substr(kFolder.size())] = std::string(bytes);
        return true;
      });
  EXPECT_TRUE(status.ok());
  return pages;
}

TEST(PageLinksTest, EveryLinkToANetNamesItsPage) {
  const std::vector<std::string> keys{
      "B.V\xb5IN",         "B.V_xB5IN",   "B.\xe3\x81", "B.\xe3\x81\x82",     "B.($DATA_DIR)X",
      "B.(_x24DATA_DIR)X", "B.\xb5/\xff", "B.µ",        "/tmp/b.net./S 1/N#1"};
  cTestUnits units;
  std::vector<cUnit*> nets;
  for (const std::string& key : keys) nets.push_back(units.Net(key));
  const std::map<std::string, std::string> pages = PagesOf(units, nets);
  ASSERT_EQ(pages.size(), keys.size());
  for (const cUnit* net : nets) {
    SCOPED_TRACE(testing::PrintToString(net->GetData("KEY")));
    EXPECT_EQ(pages.count(net->GetData("Linked")), 1u);
  }
  const std::regex net_link("Href=\"(EachDevice_[^\"]*)\"");
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(testing::PrintToString(name));
    std::set<std::string> targets;
    for (std::sregex_iterator it(page.begin(), page.end(), net_link), end; it != end; ++it) {
      targets.insert((*it)[1]);
      EXPECT_TRUE(IsUtf8((*it)[1].str())) << (*it)[1];
    }
    std::set<std::string> names;
    for (const auto& [other, unused] : pages) names.insert(other);
    EXPECT_EQ(targets, names);
  }
}

}  // namespace
