// The control group files are found as the kernel lays them out: the
// process's group in each hierarchy from /proc/self/cgroup (v2: "0::PATH",
// v1: "N:...memory...:PATH"), the hierarchy's mount from
// /proc/self/mountinfo (its root, which a container may have moved, and its
// mount point), and the group's folder as the mount point and the path below
// the mount's root. Each folder from the group's own up to the mount point
// may hold a limit.

#include "common/platform/memory_budget.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/platform/file_io.h"
#include "common/platform/memory_use.h"
#include "common/platform/unique_fd.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kMarginBytes = 64 * kMiB;
constexpr uint64_t kMarginShare = 8;  // the margin's share of the room: 1/8
constexpr uint64_t kSmallestBudget = 32 * kMiB;
// A v1 group without a limit reads about 2^63; anything from here on is none.
constexpr uint64_t kNoLimitFrom = uint64_t{1} << 62;
constexpr size_t kLargestSystemFile = 1 << 20;

// The files of a group's folder in one hierarchy.
struct cGroupFiles {
  std::string_view limit, usage, active_file, inactive_file;
};
constexpr cGroupFiles kV2Files{"/memory.max", "/memory.current", "active_file", "inactive_file"};
constexpr cGroupFiles kV1Files{"/memory.limit_in_bytes", "/memory.usage_in_bytes",
                               "total_active_file", "total_inactive_file"};

// A hierarchy's mount: the group path it shows at its mount point, and where.
struct cMount {
  std::string root, point;
};

std::optional<uint64_t> Number(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

std::optional<uint64_t> NumberOf(const std::optional<std::string>& text) {
  return text ? Number(*text) : std::nullopt;
}

// `text` without the blanks it begins with.
std::string_view WithoutBlanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

std::vector<std::string_view> Fields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t end = line.find(separator, at);
    fields.push_back(line.substr(at, end - at));
    if (end == std::string_view::npos) return fields;
    at = end + 1;
  }
}

// The number after `key` and blanks in a line of "key value" lines.
std::optional<uint64_t> ValueOf(std::string_view lines, std::string_view key) {
  std::optional<uint64_t> value;
  ForEachTextLine(lines, [&](std::string_view line) {
    if (value || !line.starts_with(key) || line.size() == key.size()) return;
    const std::string_view rest = line.substr(key.size());
    if (rest[0] == ' ' || rest[0] == '\t') value = Number(WithoutBlanks(rest));
  });
  return value;
}

// A path of mountinfo with its escapes ("\040" for a blank) undone.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && text.size() - i >= 4) {
      out +=
          static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + text[i + 3] - '0');
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Whether the comma list `list` holds `item`.
bool Lists(std::string_view list, std::string_view item) {
  const std::vector<std::string_view> items = Fields(list, ',');
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The mount of the v2 hierarchy, or of v1's memory controller.
std::optional<cMount> MountOf(std::string_view mountinfo, bool v2) {
  std::optional<cMount> mount;
  ForEachTextLine(mountinfo, [&](std::string_view line) {
    const std::vector<std::string_view> f = Fields(line, ' ');
    const auto dash = std::find(f.begin(), f.end(), "-");
    if (mount || f.size() < 5 || f.end() - dash < 4) return;
    const bool wanted = v2 ? dash[1] == "cgroup2" : dash[1] == "cgroup" && Lists(dash[3], "memory");
    if (wanted) mount = cMount{Unescaped(f[3]), Unescaped(f[4])};
  });
  return mount;
}

// The process's group path in the v2 hierarchy, or in v1's memory one.
std::optional<std::string> GroupPathOf(std::string_view self_cgroup, bool v2) {
  std::optional<std::string> path;
  ForEachTextLine(self_cgroup, [&](std::string_view line) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first == std::string_view::npos ? first : first + 1);
    if (path || second == std::string_view::npos) return;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const bool wanted =
        v2 ? line.substr(0, first) == "0" && controllers.empty() : Lists(controllers, "memory");
    if (wanted) path = std::string(line.substr(second + 1));
  });
  return path;
}

// The folders of the group and of every group above it to the mount point.
std::vector<std::string> GroupFolders(const cMount& mount, const std::string& path) {
  std::string below = path;
  if (mount.root != "/") {
    const bool inside = path.starts_with(mount.root) &&
                        (path.size() == mount.root.size() || path[mount.root.size()] == '/');
    if (!inside) return {};
    below = path.substr(mount.root.size());
  }
  std::vector<std::string> folders;
  while (!below.empty() && below != "/") {
    folders.push_back(mount.point + below);
    below.resize(below.rfind('/'));
  }
  folders.push_back(mount.point);
  return folders;
}

// What the group of `folder` leaves of its limit; nothing without a limit.
std::optional<uint64_t> FolderRoom(const cSystemFileReader& read, const std::string& folder,
                                   const cGroupFiles& files) {
  const std::optional<uint64_t> limit = NumberOf(read(folder + std::string(files.limit)));
  if (!limit || *limit >= kNoLimitFrom) return std::nullopt;
  const uint64_t usage = NumberOf(read(folder + std::string(files.usage))).value_or(0);
  const std::string stat = read(folder + "/memory.stat").value_or("");
  const uint64_t cache =
      ValueOf(stat, files.active_file).value_or(0) + ValueOf(stat, files.inactive_file).value_or(0);
  const uint64_t used = usage - std::min(cache, usage);
  return *limit > used ? *limit - used : 0;
}

std::optional<uint64_t> Smaller(std::optional<uint64_t> a, std::optional<uint64_t> b) {
  if (a && b) return std::min(*a, *b);
  return a ? a : b;
}

std::optional<uint64_t> HierarchyRoom(const cSystemFileReader& read, std::string_view self_cgroup,
                                      std::string_view mountinfo, bool v2) {
  const std::optional<std::string> path = GroupPathOf(self_cgroup, v2);
  const std::optional<cMount> mount = MountOf(mountinfo, v2);
  if (!path || !mount) return std::nullopt;
  std::optional<uint64_t> room;
  for (const std::string& folder : GroupFolders(*mount, *path)) {
    room = Smaller(room, FolderRoom(read, folder, v2 ? kV2Files : kV1Files));
  }
  return room;
}

}  // namespace

std::optional<std::string> ReadSystemFile(const std::string& path) {
  const cFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 || text.size() > kLargestSystemFile) return std::nullopt;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

std::optional<uint64_t> ParseMemoryLimit(std::string_view text) {
  uint64_t shift = 0;
  if (!text.empty()) {
    const size_t unit = std::string_view("KMG").find(text.back());
    if (unit != std::string_view::npos) {
      shift = 10 * (unit + 1);
      text.remove_suffix(1);
    }
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<uint64_t> n = Number(text);
  if (!n || *n == 0 || *n > (UINT64_MAX >> shift)) return std::nullopt;
  return *n << shift;
}

std::optional<uint64_t> MemAvailableOf(std::string_view meminfo) {
  std::optional<uint64_t> kib;
  ForEachTextLine(meminfo, [&](std::string_view line) {
    if (kib || !line.starts_with("MemAvailable:")) return;
    std::string_view rest = line.substr(line.find(':') + 1);
    if (!rest.ends_with(" kB")) return;
    rest.remove_suffix(3);
    kib = Number(WithoutBlanks(rest));
  });
  if (!kib || *kib > (UINT64_MAX >> 10)) return std::nullopt;
  return *kib << 10;
}

std::optional<uint64_t> ControlGroupRoom(const cSystemFileReader& read) {
  const std::optional<std::string> self = read("/proc/self/cgroup");
  const std::optional<std::string> mounts = read("/proc/self/mountinfo");
  if (!self || !mounts) return std::nullopt;
  return Smaller(HierarchyRoom(read, *self, *mounts, true),
                 HierarchyRoom(read, *self, *mounts, false));
}

uint64_t BudgetOfRoom(uint64_t room) {
  const uint64_t margin = room / kMarginShare + kMarginBytes;
  return room > margin + kSmallestBudget ? room - margin : kSmallestBudget;
}

Status ChooseMemoryBudget(const char* setting, const cSystemFileReader& read, uint64_t* budget) {
  if (setting != nullptr) {
    const std::optional<uint64_t> limit = ParseMemoryLimit(setting);
    if (!limit) {
      return Status::Error(kExitUsage, std::string(kMemoryLimitVariable) +
                                           " must be a number of bytes, with an optional K, M "
                                           "or G (times 1024), not \"" +
                                           setting + "\"\n");
    }
    *budget = *limit;
    return Status::Ok();
  }
  const std::optional<std::string> meminfo = read("/proc/meminfo");
  const std::optional<uint64_t> room =
      Smaller(meminfo ? MemAvailableOf(*meminfo) : std::nullopt, ControlGroupRoom(read));
  *budget = room ? BudgetOfRoom(*room) : cMemoryUse::kNoBudget;
  return Status::Ok();
}
