#pragma once
// The one escaping of the net pages: every text that comes from unit data
// or from the command line goes through it before it enters a page, as
// element text or as a double-quoted attribute value.

#include <string>
#include <string_view>

// `text` with & < > " ' written as the entities &amp; &lt; &gt; &quot; &#39;;
// every other byte (UTF-8 or any other encoding) passes through unchanged.
std::string HtmlEscape(std::string_view text);
