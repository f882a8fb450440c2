#pragma once
// The display copies of a net page's rows: one display unit per unit of a
// row, holding what the tree states, the end icons and the drawing read,
// with its icon, width and tree state, which those steps change. Display
// units belong to their page; the project's units are never changed.

#include <string>
#include <string_view>
#include <vector>

class cULList;
class cUnitList;

// The tree state of a display unit, and with it the icon it is drawn with.
enum class cTreeState {
  kNotChange,        // drawn with its own icon
  kWhite,            // repeats the row above at the same place: blank
  kNetSameStart,     // the drawn net where a net line begins
  kNetSameStraight,  // a blank that a net line passes downwards
  kNetSameCross,     // a branching net that the net line passes on
  kNetSameBranch,    // the last net a row shares with the row above
  kRefSameStart,     // top of a tall symbol
  kRefSameStraight,  // middle of a tall symbol
  kRefSameEnd,       // bottom of a tall symbol
};

// One unit of a row as it is drawn. The views point into the project unit's
// values, which stay unchanged while the page is made.
struct cDisplayUnit {
  std::string_view rtype, model, imp, iotype, jlogic, pathend_type;
  std::string_view key, pin, ref, type;
  std::string_view linked;  // the page the icon links to ("Linked")
  std::string width;        // icon width in pixels, as text ("SymbolWidth")
  std::string file;         // icon file, with the folder placeholders ("SymbolFile")
  cTreeState state = cTreeState::kNotChange;
};

using cDisplayPath = std::vector<cDisplayUnit>;
using cDisplayList = std::vector<cDisplayPath>;

// "($DATA_DIR)($IMAGE_DIR)" + `name`: the path of one of the tree's icons.
std::string IconPath(std::string_view name);
// The link target of a page name stored in "Linked": the page name without
// its "($DATA_DIR)" placeholders.
std::string PageHref(std::string_view linked);

// The display copy of one row. A part of kind "U", "Q" or "X" is drawn with
// the IC icon, whatever its own symbol.
cDisplayPath MakeImagePath(const cUnitList& row);
// The display copies of the rows of `rows`, in order.
cDisplayList MakeImagePathList(const cULList& rows);
