#include "netpages/page_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/save_runs.h"
#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using PageFileTest = TempFolderTest;

// A replaced file is never written through: a link at its name (symbolic,
// dangling or hard) or a FIFO is replaced by the new file, and whatever the
// old name pointed at keeps its bytes.
TEST_F(PageFileTest, ReplaceNeverWritesThroughTheName) {
  fs::create_directory(Path("pages"));
  WriteFile("victim", "victim");
  WriteFile("other", "other");
  fs::create_symlink(Path("victim"), Path("pages/symbolic"));
  fs::create_symlink("../made", Path("pages/dangling"));
  fs::create_hard_link(Path("other"), Path("pages/hard"));
  ASSERT_EQ(mkfifo(Path("pages/fifo").c_str(), 0600), 0);
  WriteFile("pages/page", "old page");
  for (const char* name : {"symbolic", "dangling", "hard", "fifo", "page", "new"}) {
    SCOPED_TRACE(name);
    const std::string page = std::string("pages/") + name;
    EXPECT_EQ(WritePage(Path("pages"), name, "new page"), "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(page))));
    EXPECT_EQ(ReadFile(page), "new page");
  }
  EXPECT_EQ(ReadFile("victim"), "victim");
  EXPECT_EQ(ReadFile("other"), "other");
  EXPECT_FALSE(fs::exists(Path("made")));
  EXPECT_EQ(Files(), (std::vector<std::string>{"other", "pages", "victim"}));
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(Path("pages"))) pages.push_back(e.path().filename());
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages,
            (std::vector<std::string>{"dangling", "fifo", "hard", "new", "page", "symbolic"}));
}

// A replace that fails (here: beyond the file size limit) keeps the file that
// was there and leaves no new file.
TEST_F(PageFileTest, FailedReplaceKeepsTheOldFile) {
  WriteFile("page", "old page");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string reason = WritePage(dir_, "page", std::string(4185, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(ReadFile("page"), "old page");
  EXPECT_EQ(Files(), std::vector<std::string>{"page"});
}

}  // namespace
