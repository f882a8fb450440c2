/*
 * Sets the end icons of display rows. Each unit's position from the row end picks a rule: the
 * second-last unit may get a pin terminal icon and the last a net end icon. SetEndImage2 first
 * gives an open part three from the end its open icon.
 */
#include "netpages/end_icons.h"

#include "common/keywords.h"

namespace {

enum class cEndPosition { kNone, kSecondLast, kLast };

// A row that begins with a net has its second-last unit from three units
// on; other rows from four.
cEndPosition PositionOf(const cDisplayPath& path, size_t i) {
  const size_t n = path.size();
  // Example: in a three-unit row starting with a net, index 1 is second-last; in a three-unit row
  // starting with a part, it is neither.
  if (i + 2 == n && ((path[0].type == kw::Net && n > 2) || n > 3)) {
    return cEndPosition::kSecondLast;
  }
  return i + 1 == n ? cEndPosition::kLast : cEndPosition::kNone;
}

void SetIcon(cDisplayUnit& u, const std::string& icon) { u.file = IconPath(icon); }

void SetWideIcon(cDisplayUnit& u, const std::string& icon) {
  SetIcon(u, icon);
  u.width = kw::Width60;
}

void SecondLastRule(cDisplayUnit& u) {
  if (u.type != kw::Pin) return;
  if (u.iotype == kw::In) {
    SetIcon(u, kw::A_tansi_yoko_migi_20x25_bmp);
  } else if (u.iotype == kw::Out) {
    SetIcon(u, kw::A_tansi_yoko_hidari_20x25_bmp);
  }
}

// The not-connected icon is 40 pixels wide, yet the row goes on 60 pixels
// after it, as after the other end icons.
void LastRule(cDisplayUnit& u) {
  if (u.type != kw::Net) return;
  // The rules are tried in order, so a passed end wins over a high or low logic level, and these
  // win over not-connected.
  if (u.pathend_type == kw::ET_Passed) {
    SetWideIcon(u, kw::A_Passed_60x25_bmp);
  } else if (u.jlogic == kw::H) {
    SetWideIcon(u, kw::A_pow_yoko_migi_60x25_bmp);
  } else if (u.jlogic == kw::L) {
    SetWideIcon(u, kw::A_gnd_yoko_migi_60x25_bmp);
  } else if (u.pathend_type == kw::ET_NonConnect) {
    SetWideIcon(u, kw::A_net_NC_40x25_bmp);
  }
}

}  // namespace

void SetEndImage(cDisplayPath& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    switch (PositionOf(path, i)) {
      case cEndPosition::kSecondLast:
        SecondLastRule(path[i]);
        break;
      case cEndPosition::kLast:
        LastRule(path[i]);
        break;
      case cEndPosition::kNone:
        break;
    }
  }
}

void SetEndImage2(cDisplayPath& path) {
  const size_t n = path.size();
  // This is the unit three from the end, in rows of four or more. A kind other than C, R or L
  // keeps its icon.
  if (n > 3 && path[n - 3].imp == "0") {
    cDisplayUnit& u = path[n - 3];
    if (u.rtype == kw::C) {
      SetIcon(u, kw::A_cap_yoko_40x25_open_bmp);
    } else if (u.rtype == kw::R) {
      SetIcon(u, kw::A_res_yoko_40x25_open_bmp);
    } else if (u.rtype == kw::RtypeL) {
      SetIcon(u, kw::A_ind_yoko_40x25_open_bmp);
    }
  }
  SetEndImage(path);
}

void SetEndImages2(cDisplayList& list) {
  for (cDisplayPath& path : list) SetEndImage2(path);
}
