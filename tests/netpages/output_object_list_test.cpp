// The walk over the nets: what is stored on the units and which pages are
// written where.

#include "netpages/output_object_list.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/parallel.h"
#include "netpages/net_page.h"
#include "tests/netpages/test_units.h"
#include "tests/test_names.h"

namespace {

// Runs the net walk with a writer that keeps pages in memory by full path instead of writing
// files.
class NetPagesTest : public ::testing::Test {
 protected:
  // Keeps the pages in memory; the paths in `failing_` fail. Pages come from
  // several threads.
  Status Run(const cUnitList& units, const cULList& paths, const std::string& folder) {
    return cOutputObjectList::OutTXT_ObjectList(
        units, paths, folder,
        [this](const std::string& path, std::string_view bytes, std::string* error) {
          // failing_ is filled before Run and only read here. pages_ is guarded by mutex_ because
          // the writer is called from several threads. Returning false with *error set makes the
          // walk report the path and that reason.
          if (failing_.count(path) != 0) {
            *error = "No space left on device";
            return false;
          }
          const std::lock_guard<std::mutex> lock(mutex_);
          pages_[path] = std::string(bytes);
          return true;
        });
  }
  // The categories in entry order, so tests also check the order in which the walk adds them.
  std::vector<std::string> Categories(const cUnit& u) {
    std::vector<std::string> cats;
    for (const cInfo& info : u.entries()) cats.push_back(info.cat);
    return cats;
  }

  cTestUnits units_;
  std::map<std::string, std::string> pages_;
  std::mutex mutex_;
  std::set<std::string> failing_;
};

// Without nets no page is written, and the pin keeps its four entries.
TEST_F(NetPagesTest, NoNetsChangeNothing) {
  cUnit* pin = units_.Pin("U1", "1");
  EXPECT_TRUE(Run(Row({pin, units_.Part("U1", "IC")}), cULList(), "out/").ok());
  EXPECT_TRUE(pages_.empty());
  EXPECT_EQ(pin->count(), 4);
}

// Two nets with the same key "B./A": the "/" becomes "_", and the second net's page is numbered
// "_2". "Linked" holds the file name without the folder.
TEST_F(NetPagesTest, EveryNetLinksEveryOtherBeforeTheFirstPage) {
  cUnit* a = units_.Net("B./A");
  cUnit* b = units_.Net("B./A");
  cUnit* pin = units_.Pin("B.U1", "1");
  cULList paths;
  paths.Add(Row({a, pin, b}));
  ASSERT_TRUE(Run(Row({a, pin, b}), paths, "out/").ok());
  const std::vector<std::string> net_cats{"KEY",          "TYPE",          "CF_OB_STATUS",
                                          "CF_OB_DETAIL", "CF_OB_PINLIST", "Linked"};
  EXPECT_EQ(Categories(*a), net_cats);
  EXPECT_EQ(Categories(*b), net_cats);
  EXPECT_EQ(a->GetData("Linked"), "EachDevice_B._A.html");
  EXPECT_EQ(b->GetData("Linked"), "EachDevice_B._A_2.html");
  EXPECT_EQ(a->GetData("CF_OB_STATUS"), "PowStatus Status stPOWLOGIC ");
  EXPECT_EQ(pin->GetData("PATH_TERMS"), "NotHit ");
  ASSERT_EQ(pages_.size(), 2u);
  // The first page's tree already links to the second net's page.
  EXPECT_NE(pages_["out/EachDevice_B._A.html"].find("Href=\"EachDevice_B._A_2.html\""),
            std::string::npos);
  EXPECT_TRUE(pages_["out/EachDevice_B._A.html"].ends_with("</html>\n<br>\n"));
}

// N2's page fails, yet the status allows the run to go on with exit code 1, N1 and N3 are still
// written, and N3 still gets its "Linked".
TEST_F(NetPagesTest, APageThatCannotBeWrittenIsReportedAndTheWalkGoesOn) {
  const cUnitList units = Row({units_.Net("N1"), units_.Net("N2"), units_.Net("N3")});
  failing_ = {"dir/EachDevice_N2.html"};
  const Status status = Run(units, cULList(), "dir/");
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.run_goes_on());
  EXPECT_EQ(status.exit_code(), 1);
  EXPECT_EQ(status.err(),
            "cannot write page file dir/EachDevice_N2.html: No space left on device\n");
  EXPECT_EQ(pages_.size(), 2u);
  EXPECT_EQ(units[2]->GetData("Linked"), "EachDevice_N3.html");
}

// Pages are made and written on several threads, as many as start; the
// pages and the messages (in list order) must be those of one thread.
TEST_F(NetPagesTest, ManyWorkersWriteWhatOneWrites) {
  struct cRun {
    std::map<std::string, std::string> pages;
    std::string err;
  };
  // cWorkerCountForTests sets the worker count and how many threads can start for the scope of one
  // run; each run builds its own units.
  auto run_with = [this](size_t workers, size_t startable) {
    const cWorkerCountForTests force(workers, startable);
    cTestUnits units;
    cUnitList all;
    cULList paths;
    // Three units are added per net, so all[size - 6] and all[size - 5] are the previous net and
    // its pin. For example, at n = 1 these are N0 and its pin, so each path after the first links
    // back to the net before. Pins and parts cycle over U0 to U6.
    for (int n = 0; n < 40; ++n) {
      cUnit* net = units.Net(Numbered("N", n));
      cUnit* pin = units.Pin(Numbered("U", n % 7), std::to_string(n));
      cUnit* part = units.Part(Numbered("U", n % 7), "IC");
      all.Add(net);
      all.Add(pin);
      all.Add(part);
      paths.Add(Row({net, pin, part}));
      if (n > 0) paths.Add(Row({all[all.size() - 6], all[all.size() - 5], part, pin, net}));
    }
    pages_.clear();
    // Two of the 40 pages fail, which leaves 38, and the messages come in list order, N17 before
    // N31.
    failing_ = {"p/EachDevice_N31.html", "p/EachDevice_N17.html"};
    cRun run;
    run.err = Run(all, paths, "p/").err();
    run.pages = pages_;
    return run;
  };
  const cRun one = run_with(1, cWorkerCountForTests::kAnyThreads);
  ASSERT_EQ(one.pages.size(), 38u);
  EXPECT_EQ(one.err,
            "cannot write page file p/EachDevice_N17.html: No space left on device\n"
            "cannot write page file p/EachDevice_N31.html: No space left on device\n");
  // With 16 workers, whatever the startable count, the pages and the message text must equal the
  // one-worker run.
  for (size_t startable : {cWorkerCountForTests::kAnyThreads, size_t{0}, size_t{2}}) {
    SCOPED_TRACE(startable);
    const cRun many = run_with(16, startable);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.pages, one.pages);
  }
}

// The folder is joined without a separator, so "pages" gives "pagesEachDevice_N.html".
TEST_F(NetPagesTest, TheFolderIsAPlainPrefix) {
  EXPECT_TRUE(Run(Row({units_.Net("N")}), cULList(), "pages").ok());
  EXPECT_EQ(pages_.count("pagesEachDevice_N.html"), 1u);
}

// Each configuration item is followed by one blank. Pin list items are pairs of category and
// column heading, joined by "/".
TEST_F(NetPagesTest, PinListConfiguration) {
  EXPECT_EQ(Make_CF_OB_DETAIL(),
            "KEY MODEL VALUE MODEL MAKER IMP TAIATU PACKAGE LIBFILE PinCount MaxPinNum ");
  EXPECT_EQ(Make_CF_OB_PINLIST(),
            "KEY/KEY PIN/PIN NAME/NAME stDBHIT/DB_Hit IOTYPE/IOTYPE cSIG/正解<br>SIG "
            "jSIG/結果<br>jSIG stPOW/評価<br>POW cLOGIC/正解<br>LOGIC jLOGIC/結果<br>jLOGIC "
            "stLOGIC/評価<br>LOGIC cVOLT/正解<br>LOGIC jVOLT/結果<br>jVOLT Linked/Linked "
            "SETUMEI/端子説明 PATH_TERMS/パス評価結果 R_TERMS/終端詳細 ");
}

}  // namespace
