/*
 * Pins the exact results of the credential cipher, of the key read from the environment, and of
 * the text and number helpers. Larger sets of cases stand in tables of inputs with expected
 * results, and a failing row is named by its text. The key is read from an environment variable
 * shared by the whole process, so its test runs in a fixture that puts the old value back.
 */
#include "infrastructure/UBexLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zr {
namespace {

struct CipherCase {
    std::string plain;
    std::uint16_t key;
    std::string cipher;
};

// Vectors computed outside the program from the cipher's definition.
const CipherCase kCipherCases[] = {
    {"", kDefaultCredentialKey, ""},
    {"A", kDefaultCredentialKey, "2E"},
    {"AB", kDefaultCredentialKey, "2E6F"},
    {"zr", kDefaultCredentialKey, "1576"},
    {"secret", kDefaultCredentialKey, "1CCC9901FCD0"},
    {"secret", 0x1234, "614D48DDCB12"},
    {"Wachtwoord!", 0, "571E1D545DB5316B5C35CA"},
};

// Fixed hex text is compared as well as the way back, because a change made to both Encrypt and
// Decrypt would pass a mere round trip. Each plain byte gives two digits: "secret" has 6 bytes and
// becomes 12 digits.
TEST(Cipher, KnownVectorsBothWays) {
    for (const CipherCase& c : kCipherCases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(Encrypt(c.plain, c.key), c.cipher);
        EXPECT_EQ(Decrypt(c.cipher, c.key), c.plain);
    }
}

TEST(Cipher, LowerCaseHexAndRoundTripOfEveryByte) {
    EXPECT_EQ(Decrypt("1ccc9901fcd0", kDefaultCredentialKey), "secret");
    std::string allBytes;
    // The 256 values include NUL, which would end a C string, and the bytes from 0x80 up, which
    // are negative where char is signed.
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    EXPECT_EQ(Decrypt(Encrypt(allBytes, 0xBEEF), 0xBEEF), allBytes);
}

TEST(Cipher, MalformedInput) {
    EXPECT_EQ(Decrypt("", kDefaultCredentialKey), "");
    // One character outside the hex digits, even a space between two valid pairs, gives this text
    // as the return value instead of an exception.
    EXPECT_EQ(Decrypt("2G", kDefaultCredentialKey), "Decryption-Error");
    EXPECT_EQ(Decrypt("zr_user", kDefaultCredentialKey), "Decryption-Error");
    EXPECT_EQ(Decrypt("2E 6F", kDefaultCredentialKey), "Decryption-Error");
    // An odd last digit is ignored.
    EXPECT_EQ(Decrypt("2E6", kDefaultCredentialKey), "A");
}

TEST(Cipher, StateCarriesTheFirstByteForward) {
    const std::string plain = Decrypt("1CCC9901FCD0", kDefaultCredentialKey);
    // Just the first cipher byte differs, 1C against 1D, yet all six plain bytes must change: what
    // is applied to a later byte depends on the cipher bytes before it.
    const std::string changed = Decrypt("1DCC9901FCD0", kDefaultCredentialKey);
    ASSERT_EQ(changed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_NE(changed[i], plain[i]) << i;
}

TEST(Cipher, HexHelpers) {
    EXPECT_TRUE(IsHex(""));
    EXPECT_TRUE(IsHex("0123456789abcdefABCDEF"));
    EXPECT_FALSE(IsHex("12g4"));
    EXPECT_FALSE(IsHex("0x12"));
    EXPECT_EQ(HexToStr(""), "");
    EXPECT_EQ(HexToStr("414a6"), "AJ");
    // The length 2 is needed because the expected text starts with NUL, where the constructor
    // without a length would stop.
    EXPECT_EQ(HexToStr("00ff"), std::string("\x00\xff", 2));
}

class CredentialKeyEnv : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string, because the text getenv points to may change once the test calls
        // setenv.
        if (const char* old = std::getenv("KOLT_CREDENTIAL_KEY")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) {
            setenv("KOLT_CREDENTIAL_KEY", saved_->c_str(), 1);
        } else {
            unsetenv("KOLT_CREDENTIAL_KEY");
        }
    }
    // No value means the variable was not set, which differs from set but empty; TearDown needs
    // the difference to choose between unsetenv and setenv.
    std::optional<std::string> saved_;
};

TEST_F(CredentialKeyEnv, DecimalHexAndInvalidValues) {
    const struct {
        const char* value;
        std::uint16_t key;
    } cases[] = {
        {"4660", 0x1234},
        {"0x1234", 0x1234},
        {"0XbeeF", 0xBEEF},
        {"0", 0},
        {"65535", 0xFFFF},
        {"65536", kDefaultCredentialKey},
        {"12ab", kDefaultCredentialKey},
        {"", kDefaultCredentialKey},
        {"-1", kDefaultCredentialKey},
        {"0x", kDefaultCredentialKey},
    };
    // The key has 16 bits: 65535 still fits, while 65536 falls back to the default instead of
    // wrapping to 0. Letters count only after 0x or 0X, so 12ab is refused as well.
    for (const auto& c : cases) {
        setenv("KOLT_CREDENTIAL_KEY", c.value, 1);
        EXPECT_EQ(CredentialKey(), c.key) << c.value;
    }
    unsetenv("KOLT_CREDENTIAL_KEY");
    EXPECT_EQ(CredentialKey(), kDefaultCredentialKey);
}

TEST(StringHelpers, DropSpacesKeepsTabs) {
    EXPECT_EQ(DropSpaces(" 1234 AB "), "1234AB");
    EXPECT_EQ(DropSpaces("een\ttwee drie"), "een\ttweedrie");
    EXPECT_EQ(DropSpaces("   "), "");
}

TEST(StringHelpers, ReplaceAll) {
    // CR and LF are replaced separately, so one CR LF pair leaves two spaces.
    EXPECT_EQ(ReplaceAll(ReplaceAll("regel1\r\nregel2", "\r", " "), "\n", " "), "regel1  regel2");
    EXPECT_EQ(ReplaceAll("aAaA", "a", "b"), "bAbA");
    // The search goes on behind the replaced part: the first two letters become x and the single a
    // left over no longer matches.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "x"), "xa");
    EXPECT_EQ(ReplaceAll("abc", "abc", ""), "");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(StringHelpers, CaseTrimAndBlank) {
    // Only ASCII letters change case; the bytes of é pass through untouched, which is also why
    // SameText holds é and É to be different.
    EXPECT_EQ(UpperCase("abc-é-Z"), "ABC-é-Z");
    EXPECT_EQ(LowerCase("ABC-É-z"), "abc-É-z");
    EXPECT_TRUE(SameText("RuVo-Publicatielijst", "RUVO-PUBLICATIELIJST"));
    EXPECT_FALSE(SameText("é", "É"));
    EXPECT_FALSE(SameText("ab", "abc"));
    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim(""), "");
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank("  x "));
    EXPECT_FALSE(IsBlank("\xc3\xa9"));
}

TEST(StringHelpers, Utf8LeftCountsCharacters) {
    EXPECT_EQ(Utf8Left("abcdef", 3), "abc");
    EXPECT_EQ(Utf8Left("\xc3\xa9\xc3\xab\xc3\xbc", 2), "\xc3\xa9\xc3\xab");
    // Two characters are four bytes here, as the euro sign takes three. The literal is split
    // because a b directly after \xac would be read as another hex digit.
    EXPECT_EQ(Utf8Left("a\xe2\x82\xac"
                       "b",
                       2),
              "a\xe2\x82\xac");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
    EXPECT_EQ(Utf8Left("ab", 0), "");
}

TEST(StringHelpers, TryStrToInt) {
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"12", true, 12},
        {"-3", true, -3},
        {"+7", true, 7},
        {"007", true, 7},
        {"", false, 0},
        {"-", false, 0},
        {"1a", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"++1", false, 0},
        {"+-1", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // Set again for each row, so that a result left by the previous row cannot pass for this
        // one; after a failure the value is not checked.
        long long value = -99;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(FloatToStrSep, ShortestGeneralForm) {
    const struct {
        double value;
        char separator;
        const char* text;
    } cases[] = {
        {1.5, ',', "1,5"},
        {1.5, '.', "1.5"},
        {1.5, 'x', "1.5"},
        {0.1 + 0.2, '.', "0.3"},
        {0.0, '.', "0"},
        {100.0, '.', "100"},
        {-2.25, '.', "-2.25"},
        {123456.789, ',', "123456,789"},
        {1.0 / 3.0, '.', "0.333333333333333"},
        {2.0 / 3.0, '.', "0.666666666666667"},
        {52.0123456789, '.', "52.0123456789"},
        {999999999999999.0, '.', "999999999999999"},
        {1e15, '.', "1E15"},
        {1234567890123456.0, '.', "1.23456789012346E15"},
        {0.00001, '.', "0.00001"},
        {0.000012345, '.', "0.000012345"},
        {0.000001, '.', "1E-6"},
        {1.5e-45, ',', "1,5E-45"},
        {-1e-7, '.', "-1E-7"},
        {155000.0, '.', "155000"},
    };
    // At most 15 significant digits are kept, so 0.1 + 0.2 gives 0.3. The exponent form starts at
    // 1E15 and at 1E-6, while 999999999999999 and 0.00001 are still written out. A separator other
    // than the comma, such as x, gives a point.
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStrSep(c.value, c.separator), c.text) << c.text;
    }
}

}  // namespace
}  // namespace zr
