/*
 * Assigns tree states and icons to a display list by comparing each row with the row below it.
 * SetTreeStatus resets every state and then runs three passes over the units' state and file
 * fields. SetTree_Shared blanks repeated prefixes, SetTree_RefSame turns IC and CN parts that rows
 * meet again into tall symbols, and SetTree_NetSame draws net lines upward. Each pass reads the
 * states and blank icons the earlier ones wrote.
 */
#include "netpages/tree_states.h"

#include <algorithm>

#include "common/keywords.h"

namespace {

enum class cPartKind { kOther, kIC, kCN };

cPartKind KindOf(const cDisplayUnit& u) {
  if (u.type != kw::Ref) return cPartKind::kOther;
  if (u.rtype == kw::IC || u.rtype == kw::U || u.rtype == kw::X) return cPartKind::kIC;
  if (u.rtype == kw::CN) return cPartKind::kCN;
  return cPartKind::kOther;
}

void SetState(cDisplayUnit& u, cTreeState state, const std::string& icon) {
  u.state = state;
  u.file = IconPath(icon);
}

// The tall-symbol states with the icons of the part's kind.
void SetRefState(cDisplayUnit& u, cTreeState state, cPartKind kind) {
  const bool ic = kind == cPartKind::kIC;
  switch (state) {
    case cTreeState::kRefSameStart:
      return SetState(u, state, ic ? kw::A_ic_yoko_40x25_st_bmp : kw::A_cn_yoko_40x25_st_bmp);
    case cTreeState::kRefSameStraight:
      return SetState(u, state, ic ? kw::A_ic_yoko_40x25_kp_bmp : kw::A_cn_yoko_40x25_kp_bmp);
    default:
      return SetState(u, state, ic ? kw::A_ic_yoko_40x25_ed_bmp : kw::A_cn_yoko_40x25_ed_bmp);
  }
}

bool IsBlank(const cDisplayUnit& u) {
  // Only the 40x25 blank counts, which Shared gives to nets and parts; a pin's 20x25 blank does
  // not.
  return u.file.find(kw::A_NON_40x25_bmp) != std::string::npos;
}

// The step of SetTree_RefSame at one place of `upper`: `q` is the unit of
// the lower row there, or null when there is none; `same` says whether the
// rows were equal up to here.
void RefSameAt(cDisplayUnit& p, cDisplayUnit* q, bool same) {
  const cPartKind kind = KindOf(p);
  if (kind == cPartKind::kOther) return;
  const bool straight = p.state == cTreeState::kRefSameStraight;
  // Example: take rows [U1 P1 N P2 IC2] and [U1 P1 N P3 IC2]. At IC2 the keys match after P2 and
  // P3 differed, so the upper IC2 starts and the lower IC2 goes straight. On the lower row's own
  // pass, its straight IC2 has no unit below, so it is ended.
  if (q == nullptr || q->key != p.key) {
    if (straight) SetRefState(p, cTreeState::kRefSameEnd, kind);
  } else if (same) {
    if (straight && IsBlank(*q)) SetRefState(p, cTreeState::kRefSameEnd, kind);
  } else if (p.state == cTreeState::kNotChange) {
    SetRefState(p, cTreeState::kRefSameStart, kind);
    SetRefState(*q, cTreeState::kRefSameStraight, kind);
  } else if (straight && IsBlank(*q)) {
    SetRefState(p, cTreeState::kRefSameEnd, kind);
  } else if (straight) {
    SetRefState(p, cTreeState::kRefSameStraight, kind);
    SetRefState(*q, cTreeState::kRefSameStraight, kind);
  }
}

bool IsNetLine(const cDisplayUnit& u) {
  return u.type == kw::Net &&
         (u.state == cTreeState::kNetSameBranch || u.state == cTreeState::kNetSameCross ||
          u.state == cTreeState::kNetSameStraight);
}

// Every unit back to kNotChange (icons stay).
void InitIPStatus(cDisplayList& list) {
  for (cDisplayPath& path : list) {
    for (cDisplayUnit& u : path) u.state = cTreeState::kNotChange;
  }
}

}  // namespace

void SetTree_Shared(const cDisplayPath& upper, cDisplayPath& lower) {
  const size_t common = std::min(upper.size(), lower.size());
  for (size_t i = 0; i < common; ++i) {
    cDisplayUnit& q = lower[i];
    if (upper[i].key != q.key) {
      // The unit just before the first difference was blanked on the previous step, and a net
      // there becomes the branch point.
      if (i > 0 && lower[i - 1].type == kw::Net) {
        SetState(lower[i - 1], cTreeState::kNetSameBranch, kw::A_net_ue_migi_40x25_bmp);
      }
      return;
    }
    if (q.type == kw::Net || q.type == kw::Ref) {
      SetState(q, cTreeState::kWhite, kw::A_NON_40x25_bmp);
    } else if (q.type == kw::Pin) {
      SetState(q, cTreeState::kWhite, kw::A_NON_20x25_bmp);
    }
  }
}

void SetTree_RefSame(cDisplayPath& upper, cDisplayPath* lower) {
  bool same = true;
  for (size_t i = 0; i < upper.size(); ++i) {
    // Places past the end of lower, or every place when lower is null, get a null q, which ends
    // running symbols.
    cDisplayUnit* q = lower != nullptr && i < lower->size() ? &(*lower)[i] : nullptr;
    if (q != nullptr && q->key != upper[i].key) same = false;
    RefSameAt(upper[i], q, same);
  }
}

void SetTree_NetSame(cDisplayPath& upper, const cDisplayPath& lower) {
  const size_t common = std::min(upper.size(), lower.size());
  for (size_t i = 0; i < common; ++i) {
    if (!IsNetLine(lower[i])) continue;
    cDisplayUnit& p = upper[i];
    // A blanked unit above carries the line straight up, a branch becomes a cross, and an
    // unchanged unit is where the line starts. kNetSameStart is not a net line, so lines stop
    // climbing there.
    if (p.state == cTreeState::kWhite) {
      SetState(p, cTreeState::kNetSameStraight, kw::A_net_ue_sita_40x25_bmp);
    } else if (p.state == cTreeState::kNetSameBranch) {
      SetState(p, cTreeState::kNetSameCross, kw::A_net_ue_migi_sita_40x25_bmp);
    } else if (p.state == cTreeState::kNotChange) {
      SetState(p, cTreeState::kNetSameStart, kw::A_net_hidari_migi_sita_40x25_bmp);
    }
  }
}

void SetTreeStatus(cDisplayList& list) {
  InitIPStatus(list);
  const size_t n = list.size();
  if (n < 2) return;
  for (size_t k = 0; k + 1 < n; ++k) SetTree_Shared(list[k], list[k + 1]);
  for (size_t k = 0; k + 1 < n; ++k) SetTree_RefSame(list[k], &list[k + 1]);
  // The last row has no row below, so this call only ends its straight symbols.
  SetTree_RefSame(list[n - 1], nullptr);
  // Rows are processed back to front, so a unit made straight at row k counts as a net line when
  // row k-1 is handled, and lines climb several rows. k runs from n-2 down to 0 without unsigned
  // wrap.
  for (size_t k = n - 1; k-- > 0;) SetTree_NetSame(list[k], list[k + 1]);
}
