// Links between net pages of any names: every link to a net's page, and its
// "Linked", name the file that the page is written to, in bytes that a page
// declared UTF-8 keeps.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "netpages/output_object_list.h"
#include "tests/netpages/is_utf8.h"
#include "tests/netpages/test_units.h"

namespace {

constexpr std::string_view kFolder = "pages/";

// The pages of `nets`, with one path through all of them (a pin between
// each two) so that every page's tree links to every net; by file name.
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

// The targets of the links in `page` to net pages.
std::set<std::string> NetPageLinks(const std::string& page) {
  constexpr std::string_view kHref = "Href=\"";
  std::set<std::string> targets;
  for (size_t at = page.find(kHref); at != std::string::npos; at = page.find(kHref, at + 1)) {
    const size_t begin = at + kHref.size();
    std::string target = page.substr(begin, page.find('"', begin) - begin);
    if (target.starts_with("EachDevice_")) targets.insert(std::move(target));
  }
  return targets;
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
  std::set<std::string> names;
  for (const auto& [name, unused] : pages) names.insert(name);
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::set<std::string> targets = NetPageLinks(page);
    for (const std::string& target : targets) EXPECT_TRUE(IsUtf8(target)) << target;
    EXPECT_EQ(targets, names);
  }
}

}  // namespace
