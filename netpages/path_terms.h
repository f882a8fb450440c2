#pragma once
// The terminal icons of a pin: its "R_TERMS", a blank-separated list of
// terminal descriptions, turned into "PATH_TERMS", a row of linked icons, one
// per recognised description, each unrecognised description written out
// (escaped) with a blank after it. The icon paths keep the placeholders "($DATA_DIR)" and
// "($IMAGE_DIR)"; "PATH_TERMS" is saved with the project.

#include <string>
#include <string_view>

class cUnit;
class cUnitList;

// The icon file of the first rule that `description` matches, or empty.
std::string_view TermIconFile(std::string_view description);

// The "PATH_TERMS" text of a pin.
std::string PathTermsText(const cUnit& pin);

// Sets "PATH_TERMS" on `u` when its "TYPE" is "Pin"; other units stay as
// they are.
void SetPathTerms(cUnit& u);
// SetPathTerms on every unit of `units`, in list order.
void SetPathTerms(const cUnitList& units);
