#pragma once
// The small text builders of a net page: an image, a link, a line break, the
// three nested layout blocks and the HTML document around the page body.
// Every function returns its text and keeps no state.
//
// Attribute values taken as arguments (an image source, a link target and
// title, the document title) are escaped here; texts handed in as HTML (a
// link's text, a block's body) are placed as they are.

#include <string>
#include <string_view>

// <img src = "SRC">
std::string HTML_Img(std::string_view src);
// <A Href="HREF" Title="TITLE">TEXT</A>; `text` is HTML, and an `href` of
// another scheme than http or https is written as "#" (SafeLinkTarget).
std::string HTML_Link(std::string_view text, std::string_view title, std::string_view href);
// "<br>\n"
std::string HTML_BR();

std::string HTML_SideHeader(std::string_view body);
std::string HTML_InnerHeader(std::string_view body);

// The whole document: head with the character set and the style sheet,
// `title` as the window title and first heading, `body`, the footer.
std::string PStr_Header(std::string_view body, std::string_view title);

// The texts before and after the body of the blocks and of PStr_Header,
// for a page assembled piece by piece into one buffer.
std::string_view MainHeaderStart();
std::string_view SideHeaderStart();
std::string_view BlockEnd();
std::string_view InnerHeaderStart();
std::string_view InnerHeaderEnd();
std::string DocumentStart(std::string_view title);
std::string_view DocumentEnd();
