/*
 * Builds the report text of a caught failure and writes an error box as one line on the given
 * stream, flushed at once.
 */
#include "common/platform/message_box.h"

std::string ErrorReportText(std::string_view signature) {
  std::string text = "[";
  text += signature;
  text += "] *** error  異常発生\n";
  return text;
}

std::string ErrorBoxLine(std::string_view text) {
  std::string line = "Error: ";
  line += text;
  return line;
}

void ShowErrorBox(std::ostream& err, std::string_view text) {
  err << ErrorBoxLine(text);
  err.flush();
}
