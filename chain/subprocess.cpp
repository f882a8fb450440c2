/*
 * Spawns each program with posix_spawn or posix_spawnp, then waits for it and tells how it ended.
 * Before the program starts, the file actions enter the run's folder by its descriptor and put the
 * log on descriptors 1 and 2, and the attributes set the saved signal mask. cSpawnSettings holds
 * these actions and attributes for one spawn only.
 */
#include "chain/subprocess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// The spawn's settings, given back to the system when it goes.
class cSpawnSettings {
 public:
  cSpawnSettings(int folder, int output, const sigset_t& mask) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    // Entering by descriptor keeps the child in the folder that was entered, whatever its path
    // names now.
    posix_spawn_file_actions_addfchdir_np(&actions_, folder);
    posix_spawn_file_actions_adddup2(&actions_, output, 1);
    posix_spawn_file_actions_adddup2(&actions_, output, 2);
    posix_spawnattr_setsigmask(&attributes_, &mask);
    // Without this flag the mask set above is not applied, and the child keeps the chain's current
    // mask with its held-back signals.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK);
  }
  ~cSpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  cSpawnSettings(const cSpawnSettings&) = delete;
  cSpawnSettings& operator=(const cSpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

cEnded Wait(pid_t pid) {
  int status = 0;
  // An interrupted wait is retried; any other error comes back as start_error with no code.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return cEnded{errno, false, 0};
  }
  if (WIFSIGNALED(status)) return cEnded{0, true, WTERMSIG(status)};
  return cEnded{0, false, WEXITSTATUS(status)};
}

}  // namespace

cEnded cSubprocess::Run(const std::vector<std::string>& argv, bool search_path) const {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const cSpawnSettings settings(folder_, output_, mask_);
  pid_t pid = 0;
  const auto spawn = search_path ? posix_spawnp : posix_spawn;
  const int err =
      spawn(&pid, args[0], settings.actions(), settings.attributes(), args.data(), environ);
  if (err != 0) return cEnded{err, false, 0};
  return Wait(pid);
}
