// The escaping of page texts and the check of link targets.

#include <gtest/gtest.h>

#include "netpages/html_escape.h"
#include "netpages/link_target.h"

namespace {

TEST(HtmlEscapeTest, EscapesTheFiveMarkupBytesOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain.KEY-1_x", "plain.KEY-1_x"},
      {"a&b", "a&amp;b"},
      {"<td>", "&lt;td&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"it's", "it&#39;s"},
      {"&amp;", "&amp;amp;"},
      {"正解 / #%\t", "正解 / #%\t"},
      {std::string("\x02\xff", 2), std::string("\x02\xff", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(HtmlEscape(c.in), c.out);
  }
}

// Only targets that begin with a scheme other than http or https, as a
// browser reads the scheme, become "#".
TEST(SafeLinkTargetTest, RefusesEverySchemeButHttp) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"EachDevice_B.N1.html", "EachDevice_B.N1.html"},
      {"..\\Result.html", "..\\Result.html"},
      {"a b.html", "a b.html"},
      {"page.html?x=1:2", "page.html?x=1:2"},
      {"./javascript:x", "./javascript:x"},
      {"#top", "#top"},
      {"http://example.test/a", "http://example.test/a"},
      {"HTTPS://example.test/", "HTTPS://example.test/"},
      {"javascript:alert(1)", "#"},
      {"JavaScript:alert(1)", "#"},
      {" \x01javascript:alert(1)", "#"},
      {"java\tscr\nipt:alert(1)", "#"},
      {"data:text/html,<script>", "#"},
      {"vbscript:x", "#"},
      {"file:///etc/passwd", "#"},
      {"C:\\board\\page.html", "#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SafeLinkTarget(c.in), c.out);
  }
}

}  // namespace
