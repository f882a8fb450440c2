#include "common/platform/files_in_flight.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using FilesInFlightTest = TempFolderTest;

// Makes `path` in flight and closes it; the file stays listed.
void MakeInFlight(const std::string& path) {
  size_t entry = kNotListed;
  const int fd = OpenInFlight(path.c_str(), O_WRONLY, &entry);
  if (fd < 0 || entry == kNotListed) _exit(90);
  close(fd);
}

// An interrupt removes the files still in flight, not those already renamed
// to their names, and ends the process by the same signal.
TEST_F(FilesInFlightTest, AnInterruptRemovesTheFilesInFlightAndEndsByTheSignal) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string in_flight = Path(".qm-new");
    const std::string landed = Path("landed");
    EXPECT_EXIT(
        {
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
