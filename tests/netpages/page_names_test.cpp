// The page file names: the sanitizer of keys and the numbering of names
// that meet.

#include "netpages/page_names.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/netpages/is_utf8.h"

namespace {

struct cKeyCase {
  std::string key, safe;
};

void ExpectSanitized(const std::vector<cKeyCase>& cases) {
  for (const cKeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key));
    EXPECT_EQ(SanitizePageKey(c.key), c.safe);
  }
}

TEST(PageNamesTest, ReplacesEveryUnsafeByte) {
  ExpectSanitized({
      {"DEMO.GND", "DEMO.GND"},
      {"/home/a/board.net./Power Supply/EN12", "_home_a_board.net._Power_Supply_EN12"},
      {"a\\b:c*d?e\"f<g>h|i#j%k l", "a_b_c_d_e_f_g_h_i_j_k_l"},
      {std::string("t\x01\x1f\x7f", 4), std::string("t__\x7f", 4)},
      {std::string("n\0ul", 4), "n_ul"},
      {"..", ".."},
      {"Net-(U12-Pad3)", "Net-(U12-Pad3)"},
      {"N$12", "N$12"},
      {"電源", "電源"},
  });
}

// A browser reads a page as UTF-8, so each byte that is not part of a
// well-formed sequence would become U+FFFD in a link; such bytes are
// escaped one by one, and well-formed sequences of any length are kept.
TEST(PageNamesTest, EscapesEveryByteThatIsNotUtf8) {
  ExpectSanitized({
      {"V\xb5IN", "V_xB5IN"},          // Latin-1 micro sign
      {"\xb5/\xe9 x", "_xB5__xE9_x"},  // beside replaced bytes
      {"a\x80z\xbf", "a_x80z_xBF"},    // lone continuation bytes
      {"\xe3\x81", "_xE3_x81"},        // truncated at the end
      {"\xe3\x81"
       "A",
       "_xE3_x81A"},  // truncated before ASCII
      {"\xf0\x9f\x98"
       "\xe6\xb3\xa2",
       "_xF0_x9F_x98波"},                                        // truncated before a sequence
      {"\xc0\xaf", "_xC0_xAF"},                                  // overlong "/"
      {"\xc1\xbf", "_xC1_xBF"},                                  // overlong, largest two-byte
      {"\xe0\x80\xaf", "_xE0_x80_xAF"},                          // overlong, three bytes
      {"\xf0\x8f\xbf\xbf", "_xF0_x8F_xBF_xBF"},                  // overlong, four bytes
      {"\xed\xa0\x80", "_xED_xA0_x80"},                          // surrogate U+D800
      {"\xed\xbf\xbf", "_xED_xBF_xBF"},                          // surrogate U+DFFF
      {"\xf4\x90\x80\x80", "_xF4_x90_x80_x80"},                  // above U+10FFFF
      {"\xf5\x80\x80\x80", "_xF5_x80_x80_x80"},                  // no lead byte
      {"\xfe\xff", "_xFE_xFF"},                                  // never in UTF-8
      {"\xc2\x80\xdf\xbf", "\xc2\x80\xdf\xbf"},                  // U+0080, U+07FF
      {"\xe0\xa0\x80\xed\x9f\xbf", "\xe0\xa0\x80\xed\x9f\xbf"},  // U+0800, U+D7FF
      {"\xee\x80\x80\xef\xbf\xbf", "\xee\x80\x80\xef\xbf\xbf"},  // U+E000, U+FFFF
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},    // U+10000, U+10FFFF
      {"基板.電源/3V3 µ", "基板.電源_3V3_µ"},  // UTF-8 Japanese and µ kept
      {"基板.V\xb5IN", "基板.V_xB5IN"},
      {"V_xB5IN", "V_xB5IN"},  // the escape's text itself is kept: see the numbering
  });
}

// Links drop "($DATA_DIR)" from "Linked", so a name must not hold it.
TEST(PageNamesTest, EscapesTheDataFolderPlaceholder) {
  ExpectSanitized({
      {"B.($DATA_DIR)X", "B.(_x24DATA_DIR)X"},
      {"($DATA_DIR)($DATA_DIR)", "(_x24DATA_DIR)(_x24DATA_DIR)"},
      {"($DATA_DIR($DATA_DIR)", "($DATA_DIR(_x24DATA_DIR)"},
      {"($IMAGE_DIR)", "($IMAGE_DIR)"},
      {"($data_dir)", "($data_dir)"},
  });
}

TEST(PageNamesTest, LaterNetsOfOneNameAreNumberedInOrder) {
  EXPECT_EQ(PageNamesOf({"B.a/b", "B.a b", "B.a_b_2", "B.a_b", "B.other", "B.other"}),
            (std::vector<std::string>{"EachDevice_B.a_b.html", "EachDevice_B.a_b_2.html",
                                      "EachDevice_B.a_b_2_2.html", "EachDevice_B.a_b_3.html",
                                      "EachDevice_B.other.html", "EachDevice_B.other_2.html"}));
}

// A key that holds an escape's text keeps its name, wherever it stands in
// the list; the escaped keys are numbered after it, in list order.
TEST(PageNamesTest, EscapedKeysAreNumberedAfterTheOthers) {
  EXPECT_EQ(
      PageNamesOf({"B.V\xb5IN", "B.V_xB5IN", "B.V\xb5IN", "B.($DATA_DIR)X", "B.(_x24DATA_DIR)X",
                   "B.V_xB5IN_2", "B.\xff"}),
      (std::vector<std::string>{
          "EachDevice_B.V_xB5IN_3.html", "EachDevice_B.V_xB5IN.html", "EachDevice_B.V_xB5IN_4.html",
          "EachDevice_B.(_x24DATA_DIR)X_2.html", "EachDevice_B.(_x24DATA_DIR)X.html",
          "EachDevice_B.V_xB5IN_2.html", "EachDevice_B._xFF.html"}));
}

// The names that keys were given before names held escapes: unsafe bytes
// replaced, and later nets of one name numbered in list order.
std::vector<std::string> NamesWithoutEscapes(const std::vector<std::string>& keys) {
  std::set<std::string> taken;
  std::vector<std::string> names;
  for (std::string safe : keys) {
    for (char& c : safe) {
      if (static_cast<unsigned char>(c) < 0x20 ||
          std::string_view("/\\:*?\"<>|#% ").find(c) != std::string_view::npos) {
        c = '_';
      }
    }
    for (int n = 1;; ++n) {
      std::string name = "EachDevice_" + safe + (n > 1 ? "_" + std::to_string(n) : "") + ".html";
      if (taken.insert(name).second) {
        names.push_back(name);
        break;
      }
    }
  }
  return names;
}

// Random keys built from pieces that meet after sanitizing: every name is
// different, UTF-8 and its own link target, and the keys that need no
// escape get the names they got before, whatever keys stand between them.
TEST(PageNamesTest, RandomKeysGetDifferentNamesAndPlainKeysKeepTheirs) {
  const std::vector<std::string> pieces{"A",  "_x", "B5",       "\xb5", "/",           " ",
                                        "_2", "電", "\xe3\x81", "\x81", "($DATA_DIR)", "$"};
  std::mt19937 rng(20240611);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> keys(1 + rng() % 60);
    for (std::string& key : keys) {
      for (int n = 1 + rng() % 4; n > 0; --n) key += pieces[rng() % pieces.size()];
    }
    std::vector<std::string> plain;
    std::vector<size_t> plain_at;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (NamesWithoutEscapes({keys[i]})[0] != "EachDevice_" + SanitizePageKey(keys[i]) + ".html") {
        continue;
      }
      plain.push_back(keys[i]);
      plain_at.push_back(i);
    }
    const std::vector<std::string> names =
        PageNamesOf(std::vector<std::string_view>(keys.begin(), keys.end()));
    SCOPED_TRACE(testing::PrintToString(keys));
    ASSERT_EQ(names.size(), keys.size());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) {
      EXPECT_TRUE(IsUtf8(name)) << name;
      EXPECT_EQ(name.find("($DATA_DIR)"), std::string::npos) << name;
    }
    const std::vector<std::string> before = NamesWithoutEscapes(plain);
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(names[plain_at[i]], before[i]);
  }
}

}  // namespace
