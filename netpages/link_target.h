#pragma once
// The one check of link targets that come from unit data ("Linked"): a
// page links only to pages, never to script.

#include <string_view>

// `target` as a page may write it as a link's target: "#" when it begins
// with a URL scheme other than "http:" or "https:" (such as "javascript:"
// or "data:", in any case), else `target` unchanged. The scheme is found as
// a browser finds it: after leading blanks and control bytes, with tabs,
// line feeds and carriage returns inside it left out.
std::string_view SafeLinkTarget(std::string_view target);
