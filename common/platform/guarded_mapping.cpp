#include "common/platform/guarded_mapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

// A guarded mapping as the signal handler sees it. Its thread takes the
// place (`taken`), fills in `size` and then `begin`; `begin` is 0 while the
// place holds no mapping.
struct cSlot {
  std::atomic<bool> taken{false};
  std::atomic<uintptr_t> begin{0};
  std::atomic<size_t> size{0};
  std::atomic<bool> faulted{false};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

constexpr size_t kSlots = 16;

// The table is shared with the signal handler, so it is process-wide state:
// lock-free atomics that the handler reads without locks or allocation.
// `previous` is the action the handler replaced, written once before the
// handler is installed.
constinit cSlot slots[kSlots];
constinit struct sigaction previous = {};

// Replaces the guarded mapping that holds `at` by zero pages of the same
// size and marks it faulted; false when no guarded mapping holds `at`, or
// the zero pages cannot be had. The faulting read then runs again, on them.
// The system call is made directly, past a thread sanitizer's wrapper,
// which would count it as a write of the whole range racing with the other
// threads that read it: what they read from then on is thrown away, as the
// fault is recorded.
bool ZeroMappingAt(const void* at) {
  const uintptr_t addr = reinterpret_cast<uintptr_t>(at);
  for (cSlot& slot : slots) {
    const uintptr_t begin = slot.begin.load();
    if (begin == 0 || addr < begin || addr - begin >= slot.size.load()) continue;
    const int saved_errno = errno;
    const long zeros = syscall(SYS_mmap, begin, slot.size.load(), PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = saved_errno;
    if (zeros != static_cast<long>(begin)) return false;
    slot.faulted.store(true);
    return true;
  }
  return false;
}

// Hands a bus error outside the guarded mappings to the action before. The
// default one is put back and the signal raised again (it is blocked while
// the handler runs), so it ends the process as it would have without the
// guard, also when it was sent by another process. One sent while it was
// ignored stays ignored; a fault cannot be ignored.
void PassOn(int sig, siginfo_t* info, void* context) {
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(sig, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN && info->si_code <= 0) return;
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
    return;
  }
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, nullptr);
  raise(sig);
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (info->si_code == BUS_ADRERR && ZeroMappingAt(info->si_addr)) return;
  PassOn(sig, info, context);
}

void InstallHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
  });
}

// A free place in the table, taken; nothing when all are taken.
std::optional<size_t> TakeSlot() {
  for (size_t i = 0; i < kSlots; ++i) {
    bool free = false;
    if (slots[i].taken.compare_exchange_strong(free, true)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<cGuardedMapping> cGuardedMapping::Map(int fd, size_t size) {
  InstallHandlerOnce();
  const std::optional<size_t> slot = TakeSlot();
  if (!slot) return std::nullopt;
  // Read ahead at once: the readers then find every page in place.
  void* begin = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (begin == MAP_FAILED) {
    slots[*slot].taken.store(false);
    return std::nullopt;
  }
  slots[*slot].faulted.store(false);
  slots[*slot].size.store(size);
  slots[*slot].begin.store(reinterpret_cast<uintptr_t>(begin));
  return cGuardedMapping(begin, size, *slot);
}

cGuardedMapping::cGuardedMapping(void* begin, size_t size, size_t slot)
    : begin_(begin), size_(size), slot_(slot) {}

cGuardedMapping::cGuardedMapping(cGuardedMapping&& other) noexcept
    : begin_(std::exchange(other.begin_, nullptr)), size_(other.size_), slot_(other.slot_) {}

// The place is given up before the pages, so that no fault in a later
// mapping at the same address counts as this one's.
cGuardedMapping::~cGuardedMapping() {
  if (begin_ == nullptr) return;
  slots[slot_].begin.store(0);
  slots[slot_].taken.store(false);
  munmap(begin_, size_);
}

std::string_view cGuardedMapping::bytes() const {
  return std::string_view(static_cast<const char*>(begin_), size_);
}

bool cGuardedMapping::faulted() const { return slots[slot_].faulted.load(); }
