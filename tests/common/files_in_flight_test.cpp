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

// Creates the file `name` in the folder `folder` as a new file in flight
// is made, with `mode`; returns its descriptor, or -1.
int OpenInFlight(int folder, const char* name, mode_t mode, size_t* entry) {
  return CreateInFlight(
      folder, name,
      [&] { return openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); }, entry);
}

// The test's folder, held as a save holds its folder.
int HoldFolder(const std::filesystem::path& dir) {
  return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Makes `name` in flight in `folder` and closes it; the file stays listed.
void MakeInFlight(int folder, const char* name) {
  size_t entry = kNotListed;
  const int fd = OpenInFlight(folder, name, 0600, &entry);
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
          const int folder = HoldFolder(dir_);
          size_t entry = kNotListed;
          close(OpenInFlight(folder, ".qm-done", 0600, &entry));
          rename(Path(".qm-done").c_str(), landed.c_str());
          LandInFlight(entry);
          MakeInFlight(folder, ".qm-new");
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
        MakeInFlight(HoldFolder(dir_), ".qm-new");
        raise(SIGHUP);
        _exit(fs::exists(in_flight) ? 0 : 92);
      },
      testing::ExitedWithCode(0), "");
}

// A name that is taken is never listed, so an interrupt cannot remove a file
// that another run made.
TEST_F(FilesInFlightTest, ATakenNameIsNotListed) {
  WriteFile(".qm-taken", "another run's");
  const int folder = HoldFolder(dir_);
  size_t entry = 0;
  EXPECT_EQ(OpenInFlight(folder, ".qm-taken", 0600, &entry), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(entry, kNotListed);
  close(folder);
}

}  // namespace
