/*
 * Builds page HTML as text. Attribute values go through HtmlEscape. A block or document wrapper is
 * its start text, the body and its end text, joined by Around. So a page assembled piece by piece
 * from the start and end functions equals one made with the wrappers.
 */
#include "netpages/html_builders.h"

#include "netpages/html_escape.h"
#include "netpages/link_target.h"

namespace {

// The head of every page. The stray "</style>" and the hover rule in a
// comment are kept as the pages have always been written.
constexpr std::string_view kHead =
    "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" type=\"text/css\" "
    "href=\"style1.css\" ><!-- a:hover { color:#ff0000; position:relative; top:2; left:2; } "
    "--></style></head>\n";
// The footer with the rights notice, and the closing tags.
constexpr std::string_view kDocumentEnd =
    "<div id=\"footer\">Quillmark net pages</div>\n</div>\n</body>\n</html>\n";

// Reserving the sum of the three sizes lets the text be allocated once.
std::string Around(std::string_view start, std::string_view body, std::string_view end) {
  std::string text;
  text.reserve(start.size() + body.size() + end.size());
  text += start;
  text += body;
  text += end;
  return text;
}

}  // namespace

std::string HTML_Img(std::string_view src) { return "<img src = \"" + HtmlEscape(src) + "\">"; }

std::string HTML_Link(std::string_view text, std::string_view title, std::string_view href) {
  std::string link =
      "<A Href=\"" + HtmlEscape(SafeLinkTarget(href)) + "\" Title=\"" + HtmlEscape(title) + "\">";
  link += text;
  link += "</A>";
  return link;
}

std::string HTML_BR() { return "<br>\n"; }

std::string_view MainHeaderStart() { return "<div id = \"mainWrap\">\n"; }

std::string_view SideHeaderStart() { return "<div id = \"sideWrap\">\n"; }

std::string_view BlockEnd() { return "</div>\n"; }

std::string HTML_SideHeader(std::string_view body) {
  return Around(SideHeaderStart(), body, BlockEnd());
}

std::string_view InnerHeaderStart() { return "<div id = \"inner\">\n"; }

// Closes with a clearing rule block and then the inner block's own div.
std::string_view InnerHeaderEnd() { return "<div class=\"clear\">\n<hr/>\n</div>\n</div>\n"; }

std::string HTML_InnerHeader(std::string_view body) {
  return Around(InnerHeaderStart(), body, InnerHeaderEnd());
}

std::string DocumentStart(std::string_view title) {
  // The title is escaped once and used twice, in the window title and in the first heading.
  const std::string safe_title = HtmlEscape(title);
  std::string text(kHead);
  text += "<title>" + safe_title + "</title>\n";
  text += "<body>\n<div id = \"wrap\">\n";
  text += "<div id=\"header\"><h1>" + safe_title + "</h1></div><br>\n";
  return text;
}

std::string_view DocumentEnd() { return kDocumentEnd; }

std::string PStr_Header(std::string_view body, std::string_view title) {
  return Around(DocumentStart(title), body, DocumentEnd());
}
