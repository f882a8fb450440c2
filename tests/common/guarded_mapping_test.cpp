#include "common/platform/guarded_mapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/file_io.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"

namespace {

using GuardedMappingTest = TempFolderTest;

constexpr size_t kFileSize = 5 * 4096 + 100;

// A file of several pages with a byte pattern that no zero page shows.
std::string Pattern() {
  std::string bytes(kFileSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// The zero bytes of `bytes`: a count that reads every page.
size_t Zeros(std::string_view bytes) { return std::count(bytes.begin(), bytes.end(), '\0'); }

// A file cut below the end of its mapping reads as zeros instead of ending
// the process, and its mapping keeps the fault; another mapping, of a file
// left alone, keeps its bytes and knows of no fault.
TEST_F(GuardedMappingTest, ACutFileReadsAsZerosAndOnlyItsMappingFaulted) {
  WriteFile("cut", Pattern());
  WriteFile("kept", Pattern());
  const int cut_fd = open(Path("cut").c_str(), O_RDONLY | O_CLOEXEC);
  const int kept_fd = open(Path("kept").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(cut_fd, 0);
  ASSERT_GE(kept_fd, 0);
  std::optional<cGuardedMapping> cut = cGuardedMapping::Map(cut_fd, kFileSize);
  std::optional<cGuardedMapping> kept = cGuardedMapping::Map(kept_fd, kFileSize);
  close(cut_fd);
  close(kept_fd);
  ASSERT_TRUE(cut && kept);
  EXPECT_TRUE(cut->bytes() == Pattern());
  EXPECT_FALSE(cut->faulted());

  ASSERT_EQ(truncate(Path("cut").c_str(), 100), 0);
  // The read that faults sees zeros from the second page on at least, and
  // then the whole mapping is zeros.
  EXPECT_GE(Zeros(cut->bytes()), kFileSize - 4096);
  EXPECT_TRUE(cut->faulted());
  EXPECT_EQ(Zeros(cut->bytes()), kFileSize);
  EXPECT_EQ(Zeros(kept->bytes()), 0u);
  EXPECT_FALSE(kept->faulted());
  EXPECT_TRUE(kept->bytes() == Pattern());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHandlesBusErrors = true;
#else
constexpr bool kSanitizerHandlesBusErrors = false;
#endif

// A bus error that no guarded mapping holds ends the process as without the
// guard: a read of another mapping of a cut file, and SIGBUS sent by kill.
// (A sanitizer's handler, which the guard hands them to, ends the process
// with its report instead.)
TEST_F(GuardedMappingTest, ABusErrorElsewhereStillEndsTheProcess) {
  WriteFile("guarded", Pattern());
  WriteFile("unguarded", Pattern());
  const auto with_a_guard = [this](const std::function<void()>& then) {
    return [this, then] {
      const int fd = open(Path("guarded").c_str(), O_RDONLY | O_CLOEXEC);
      const std::optional<cGuardedMapping> map = cGuardedMapping::Map(fd, kFileSize);
      if (!map) _exit(90);
      then();
    };
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a read of an unguarded mapping of a cut file",
       [this] {
         const int fd = open(Path("unguarded").c_str(), O_RDONLY | O_CLOEXEC);
         void* map = mmap(nullptr, kFileSize, PROT_READ, MAP_PRIVATE, fd, 0);
         if (map == MAP_FAILED || truncate(Path("unguarded").c_str(), 0) != 0) _exit(91);
         if (Zeros(std::string_view(static_cast<const char*>(map), kFileSize)) > 0) _exit(92);
       }},
      {"SIGBUS sent by kill", [] { kill(getpid(), SIGBUS); }},
  };
  for (const auto& [name, bus_error] : cases) {
    SCOPED_TRACE(name);
    const int status = StatusOfChild(with_a_guard(bus_error));
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the process went on";
    if (!kSanitizerHandlesBusErrors) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << status;
    }
  }
}

// A SIGBUS sent while the signal was ignored, before the guard came, stays
// ignored.
TEST_F(GuardedMappingTest, ASentBusErrorThatWasIgnoredStaysIgnored) {
  WriteFile("guarded", Pattern());
  const int status = StatusOfChild([this] {
    std::signal(SIGBUS, SIG_IGN);
    const int fd = open(Path("guarded").c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<cGuardedMapping> map = cGuardedMapping::Map(fd, kFileSize);
    if (!map) _exit(90);
    kill(getpid(), SIGBUS);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Sixteen mappings are guarded at once; a seventeenth is refused until one
// of them goes, and a file view then reads its file instead of mapping it.
TEST_F(GuardedMappingTest, SixteenAtOnceAndAViewReadsBeyondThem) {
  WriteFile("f", Pattern());
  const int fd = open(Path("f").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::vector<cGuardedMapping> maps;
  while (std::optional<cGuardedMapping> map = cGuardedMapping::Map(fd, kFileSize)) {
    maps.push_back(std::move(*map));
  }
  EXPECT_EQ(maps.size(), 16u);
  std::optional<cFileView> view = cFileView::Open(Path("f"));
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->bytes() == Pattern());
  cReadFailure failure;
  EXPECT_TRUE(view->Unchanged(&failure)) << failure.reason;
  maps.pop_back();
  EXPECT_TRUE(cGuardedMapping::Map(fd, kFileSize));
  close(fd);
}

}  // namespace
