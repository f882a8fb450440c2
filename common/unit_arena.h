#pragma once
// cUnitArena owns every unit of a program run. Lists, connections, paths and
// objects only point at units, so units live exactly as long as the arena,
// and addresses stay stable as it grows. The units and their entry lists are
// stored in large blocks taken from the system, and entry lists that grow
// give their old room back to the arena for reuse. An arena serves one
// thread at a time; threads that make units together take a shard each.

#include <deque>
#include <list>
#include <memory_resource>

#include "common/platform/bulk_memory.h"
#include "common/unit.h"

class cUnitArena {
 public:
  cUnitArena() = default;
  cUnitArena(const cUnitArena&) = delete;
  cUnitArena& operator=(const cUnitArena&) = delete;

  // A new empty unit.
  cUnit* New() { return &units_.emplace_back(&memory_); }
  // A new unit whose "TYPE" is "NULL": what a search that misses stands in
  // with where the miss must still be a unit of its own.
  cUnit* NewNullUnit();
  // A further arena, owned by this one and freed with it, for a thread that
  // makes units while another thread makes units here. Not itself safe to
  // call while other threads use this arena.
  cUnitArena& NewShard() { return shards_.emplace_back(); }

 private:
  static constexpr size_t kFirstBlock = 4 << 20;

  // Large blocks from the system, carved into the pools' chunks, which the
  // pools hand out and take back as units and entry lists grow.
  cBulkMemoryResource system_;
  std::pmr::monotonic_buffer_resource blocks_{kFirstBlock, &system_};
  std::pmr::unsynchronized_pool_resource memory_{&blocks_};
  std::pmr::deque<cUnit> units_{&memory_};
  std::list<cUnitArena> shards_;
};
