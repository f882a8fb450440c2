// The escaping of page texts and the page file names.

#include <gtest/gtest.h>

#include "netpages/html_escape.h"
#include "netpages/link_target.h"
#include "netpages/page_names.h"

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

TEST(PageNamesTest, ReplacesEveryUnsafeByte) {
  const struct {
    std::string key, safe;
  } cases[] = {
      {"DEMO.GND", "DEMO.GND"},
      {"/home/a/board.net./Power Supply/EN12", "_home_a_board.net._Power_Supply_EN12"},
      {"a\\b:c*d?e\"f<g>h|i#j%k l", "a_b_c_d_e_f_g_h_i_j_k_l"},
      {std::string("t\x01\x1f\x7f", 4), std::string("t__\x7f", 4)},
      {"..", ".."},
      {"Net-(U12-Pad3)", "Net-(U12-Pad3)"},
      {"電源", "電源"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(SanitizePageKey(c.key), c.safe);
  }
}

TEST(PageNamesTest, LaterNetsOfOneNameAreNumberedInOrder) {
  cPageNames names;
  EXPECT_EQ(names.Next("B.a/b"), "EachDevice_B.a_b.html");
  EXPECT_EQ(names.Next("B.a b"), "EachDevice_B.a_b_2.html");
  EXPECT_EQ(names.Next("B.a_b_2"), "EachDevice_B.a_b_2_2.html");
  EXPECT_EQ(names.Next("B.a_b"), "EachDevice_B.a_b_3.html");
  EXPECT_EQ(names.Next("B.other"), "EachDevice_B.other.html");
  EXPECT_EQ(names.Next("B.other"), "EachDevice_B.other_2.html");
}

}  // namespace
