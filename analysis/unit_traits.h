#pragma once
// cUnitTraits holds what the end rules read of a unit that no search
// changes: its kind, its reference type and the marks that end a path there
// ("PinCount", "TermEach", "R_TERMS", "KEY", "IMP"). The searches write
// other categories only ("Passed", "PATHEND_TYPE", "SearchStatus", the found
// values and the ratings), so traits read once hold for a whole run.

#include <string>
#include <string_view>

#include "common/keywords.h"
#include "common/unit.h"

// The "IMP" of an open unit: a part not fitted, a pin left open.
inline constexpr std::string_view kImpOpen = "0";

struct cUnitTraits {
  enum class cKind : unsigned char { kOther, kPart, kNet };

  cKind kind = cKind::kOther;      // "TYPE" "Ref" or "Net"
  std::string rtype = kw::NotHit;  // "RTYPE"
  bool passable_pin_count = true;  // "PinCount" absent, "0", "1" or "2"
  bool not_term = false;           // "TermEach" "NotTerm"
  bool non_connect = false;        // "R_TERMS" "NonConnect"
  bool null_key = false;           // "KEY" "NULL"
  bool open = false;               // "IMP" "0"

  // The traits of `u` as it reads now.
  static cUnitTraits Of(const cUnit& u);
};
