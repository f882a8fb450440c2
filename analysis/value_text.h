#pragma once
// Component values held as text ("4.7K", "10k", "2.2uF", "100"): splitting a
// value into its number and its unit, scaling it to base units and comparing
// two values as whole numbers. The resistor end rule of the path walker
// compares a resistor pin's value with the search's threshold through these.
//
// Numbers are read as a stream extraction reads them: leading white space,
// an optional sign, digits (and for a fraction a point, digits and an
// exponent), up to the first byte that cannot continue the number. A text
// with no number at its start reads as 0.

#include <ostream>
#include <string>
#include <string_view>

// Splits *org after its last digit: *right becomes the text after it and
// *org the text up to and including it. A digit only at position 0, or none,
// counts as position 0, so "NotHit" gives "N" and "otHit". An empty *org
// cannot be split: the error box
// "[Org2NumStrFromLeft(string* org, string* right)] *** error  異常発生\n"
// goes to `err` and both texts stay as they are.
void Org2NumStrFromLeft(std::string* org, std::string* right, std::ostream& err);

// One arithmetic step on the number at the start of `buf`: `siki` "++" adds
// one, "--" subtracts one, any other `siki` multiplies by the number at its
// start. The result is rounded to six significant digits and written in
// plain decimal, never with an exponent ("1234570", "0.0000047", "4700").
std::string StringNumSiki(std::string_view buf, std::string_view siki);

// `org` in base units: its number times 1000 for the unit "K" or "k",
// 1000000 for "M" or "m", 0.000001 for "UF" or "uF" (the unit is the whole
// text after the last digit); with any other unit the number part unchanged
// ("100R" gives "100"), and with none the whole text ("4K7", "K"). An empty
// `org` gives the empty text after Org2NumStrFromLeft's error box.
std::string StringNum2UnitConv(std::string_view org, std::ostream& err);

// Compares the integers at the start of the two values in base units (a
// fraction is cut off): 0 when equal, 1 when `me` is the smaller, -1 when it
// is the greater. A number beyond the 32-bit range reads as the nearest
// 32-bit limit.
int StringNumCompare(std::string_view me, std::string_view you, std::ostream& err);
