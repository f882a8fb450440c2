/*
 * Finds the absolute folders of the chain's programs and example data, from the environment or
 * else from /proc and the build's examples folder, and checks that each program in kChainPrograms
 * is a regular file this user may run. FindChainPlaces fills the folders that MissingPrograms then
 * reads. MissingPrograms stops at the first missing program, and its build hints name the
 * checkout, which is the examples folder's parent.
 */
#include "chain/chain_places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

// The folder of `path`, without a trailing "/".
std::string FolderOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes go first, so "/a/b/" gives "/a". A path of slashes only is cut to "/", whose
  // folder is "/". A bare "x" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of the running program, from /proc; "." where /proc is missing.
std::string OwnFolder() {
  char path[PATH_MAX];
  // readlink writes no ending null, so the string is built from the length n.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  return FolderOf(std::string(path, static_cast<size_t>(n)));
}

std::string FromEnvironment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so BIN_DIR= falls back just as a missing BIN_DIR does.
  return value != nullptr && *value != '\0' ? value : otherwise;
}

bool Runnable(const std::string& path) {
  struct stat st;
  // AT_EACCESS checks with the effective user, the one that will run the program. A folder with
  // its x bit set fails S_ISREG.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string Absolute(const std::string& path, const std::string& start) {
  if (!path.empty() && path[0] == '/') return path;
  // A start of "/" with "bin" gives "/bin", not "//bin".
  return start + (start == "/" ? "" : "/") + path;
}

cChainPlaces FindChainPlaces(const std::string& start) {
  cChainPlaces places;
  places.bin = Absolute(FromEnvironment("BIN_DIR", OwnFolder()), start);
  places.examples = Absolute(FromEnvironment("QM_EXAMPLES_DIR", QM_SOURCE_EXAMPLES_DIR), start);
  // An examples folder of "/src/qm/examples" gives a checkout of "/src/qm".
  places.checkout = FolderOf(places.examples);
  return places;
}

std::vector<std::string> MissingPrograms(const cChainPlaces& places) {
  for (const char* program : kChainPrograms) {
    if (Runnable(places.bin + "/" + program)) continue;
    const std::string& checkout = places.checkout;
    return {"the programs are not built: no " + std::string(program) + " in " + places.bin,
            "build them with: cmake -S " + checkout + " -B " + checkout +
                "/build -DQM_BUILD_TESTS=OFF && cmake --build " + checkout + "/build -j4",
            "or set BIN_DIR to the folder that holds them"};
  }
  return {};
}
