#pragma once
// Error reports of the programs. On this platform an error box is a line on
// standard error: the caption "Error", ": " and the report text, and it
// returns at once (nothing waits for a user).

#include <ostream>
#include <string>
#include <string_view>

// The report text of a caught failure: "[" + signature + "] *** error  異常発生\n".
std::string ErrorReportText(std::string_view signature);

// The whole line that the error box writes for `text`: "Error: " + text.
std::string ErrorBoxLine(std::string_view text);

// Writes ErrorBoxLine(text) to `err`.
void ShowErrorBox(std::ostream& err, std::string_view text);
