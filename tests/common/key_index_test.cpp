#include "common/key_index.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "common/keywords.h"
#include "common/parallel.h"
#include "common/unit.h"
#include "common/unit_arena.h"
#include "tests/test_names.h"

namespace {

// A list large enough to be indexed in several shards on several threads,
// with repeated keys, units without "KEY" and units of "TYPE" "NULL"; each
// lookup must give what the first-match walk of the list gives.
TEST(KeyIndexTest, ShardsAnswerAsTheListWalk) {
  cUnitArena arena;
  cUnitList units;
  const size_t n = 5 * (1 << 14) + 123;
  for (size_t i = 0; i < n; ++i) {
    cUnit* u = arena.New();
    if (i % 11 != 5) u->SetData(kw::KEY, Numbered("K", i * 7919 % 60000));
    if (i % 13 == 0) u->SetData(kw::TYPE, kw::TypeNull);
    units.Add(u);
  }
  // The reference: the first unit of each key, in list order.
  std::unordered_map<std::string, cUnit*> first;
  for (cUnit* u : units) first.try_emplace(u->GetData(kw::KEY), u);
  for (size_t workers : {1u, 8u}) {
    SCOPED_TRACE(workers);
    cWorkerCountForTests forced(workers);
    const cKeyIndex index(units);
    for (size_t k = 0; k < 60010; ++k) {
      const std::string key = Numbered("K", k);
      const auto it = first.find(key);
      cUnit* want = it == first.end() ? nullptr : it->second;
      ASSERT_EQ(index.Find(key), want) << key;
      const bool null_type = want != nullptr && want->GetData(kw::TYPE) == kw::TypeNull;
      ASSERT_EQ(index.FindNotNull(key), null_type ? nullptr : want) << key;
    }
    EXPECT_EQ(index.Find(kw::NotHit), first.at(kw::NotHit));
  }
}

}  // namespace
