/*
 * Tests Buf2Enc, which combines each byte with the pass phrase repeated, and LibraryPassPhrase,
 * which takes the phrase from an optional setting or falls back to the default.
 */
#include "import/library_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Byte i is XORed with phrase byte i % 4, so applying it twice restores the input. This holds for
// CR, LF, NUL and 0xff, and an empty phrase leaves the input unchanged.
TEST(Buf2EncTest, CombinesEachByteWithThePhraseRepeated) {
  const std::string plain = std::string("[>]KEY:N.R1,;\r\n\0\xff", 18);
  const std::string scrambled = Buf2Enc(plain, "abcd");
  ASSERT_EQ(scrambled.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scrambled[i], static_cast<char>(plain[i] ^ "abcd"[i % 4]));
  }
  EXPECT_EQ(Buf2Enc(scrambled, "abcd"), plain);
  EXPECT_EQ(Buf2Enc("", "abcd"), "");
  EXPECT_EQ(Buf2Enc("xyz", ""), "xyz");
}

// A null setting gives the default. A wrong length, uppercase, a digit, a space or non-ASCII bytes
// each give a usage status with this error text, nothing on out, and the phrase left unchanged.
TEST(LibraryPassPhraseTest, DefaultsAndRefusesMalformedSettings) {
  ASSERT_TRUE(IsLibraryPassPhrase(kDefaultLibraryPassPhrase));
  std::string phrase;
  ASSERT_TRUE(LibraryPassPhrase(nullptr, &phrase).ok());
  EXPECT_EQ(phrase, kDefaultLibraryPassPhrase);
  ASSERT_TRUE(LibraryPassPhrase("wxyz", &phrase).ok());
  EXPECT_EQ(phrase, "wxyz");

  for (const char* bad : {"", "abc", "abcde", "Abcd", "ab1d", "ab d", "\xe3\x81\x82z"}) {
    SCOPED_TRACE(bad);
    phrase = "kept";
    const Status status = LibraryPassPhrase(bad, &phrase);
    EXPECT_EQ(status.exit_code(), kExitUsage);
    EXPECT_EQ(status.err(),
              "QUILLMARK_LIBRARY_PASSPHRASE must be four lowercase ASCII letters (a to z)\n");
    EXPECT_EQ(status.out(), "");
    EXPECT_EQ(phrase, "kept");
  }
}

}  // namespace
