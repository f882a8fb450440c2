#include "common/platform/files_in_flight.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using FilesInFlightTest = TempFolderTest;

// A signal whose default dumps core (SIGQUIT, SIGXCPU) ends the process
// without writing one.
void NoCoreDumps() {
  struct rlimit none = {};
  setrlimit(RLIMIT_CORE, &none);
}

// Makes `path` in flight and closes it; the file stays listed.
void MakeInFlight(const std::string& path) {
  size_t entry = kNotListed;
  const int fd = OpenInFlight(path.c_str(), O_WRONLY, &entry);
  if (fd < 0 || entry == kNotListed) _exit(90);
  close(fd);
}

// A signal that ends the process removes the files still in flight, not
// those already renamed to their names, and ends the process by the same
// signal: Ctrl-C and Ctrl-\ (SIGQUIT), a reader that went away, a timer, a user's
// signal, a CPU limit, a real-time signal.
TEST_F(FilesInFlightTest, AnEndingSignalRemovesTheFilesInFlightAndEndsByTheSignal) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                        SIGXCPU, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string in_flight = Path(".qm-new");
    const std::string landed = Path("landed");
    EXPECT_EXIT(
        {
          NoCoreDumps();
          std::signal(sig, SIG_DFL);
          RemoveFilesInFlightOnInterrupt();
          size_t entry = kNotListed;
          close(OpenInFlight(Path(".qm-done").c_str(), O_WRONLY, &entry));
          rename(Path(".qm-done").c_str(), landed.c_str());
          LandInFlight(entry);
          MakeInFlight(in_flight);
          raise(sig);
          _exit(91);
        },
        testing::KilledBySignal(sig), "");
    EXPECT_FALSE(fs::exists(in_flight));
    EXPECT_TRUE(fs::exists(landed));
    fs::remove(landed);
  }
}

// A signal ignored when the program starts (nohup, a background job) stays
// ignored, and the run goes on with its files.
TEST_F(FilesInFlightTest, AnIgnoredSignalStaysIgnored) {
  const std::string in_flight = Path(".qm-new");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        RemoveFilesInFlightOnInterrupt();
        MakeInFlight(in_flight);
        raise(SIGHUP);
        _exit(fs::exists(in_flight) ? 0 : 92);
      },
      testing::ExitedWithCode(0), "");
}

// A new file is its owner's alone, whatever the umask allows, until its
// owner gives it its final mode.
TEST_F(FilesInFlightTest, ANewFileIsItsOwnersAlone) {
  const mode_t saved_umask = umask(0);
  size_t entry = kNotListed;
  const int fd = OpenInFlight(Path(".qm-new").c_str(), O_WRONLY, &entry);
  umask(saved_umask);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  close(fd);
  LandInFlight(entry);
}

// A name that is taken is never listed, so an interrupt cannot remove a file
// that another run made.
TEST_F(FilesInFlightTest, ATakenNameIsNotListed) {
  WriteFile(".qm-taken", "another run's");
  size_t entry = 0;
  EXPECT_EQ(OpenInFlight(Path(".qm-taken").c_str(), O_WRONLY, &entry), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(entry, kNotListed);
}

}  // namespace
