/*
 * Checks the conversions between counted references, UTF-16 and UTF-8 text, the reading of
 * integers, the comparison that ignores ASCII case, and the trimming of white space. The cases
 * stand in tables of named rows, and each row's name goes into a SCOPED_TRACE so that a failure
 * tells which row it was. The C locale is state shared by the whole process, so the tests that
 * depend on it change it through a scope guard that restores the old one. Comparison and the basic
 * trimming rows must give the same results under every locale in the list, while a separate
 * trimming test pins where the locale does matter.
 */
#include "common/StringFunctions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using Norvik::StringRef;

namespace {

/// Sets LC_ALL for the scope and puts the previous setting back; `active()` is false when the
/// machine lacks the locale.
class ScopedLocale {
public:
    // Passing null only asks for the current setting. The answer is copied into a string because a
    // later setlocale call may overwrite the buffer it points to.
    explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        // When the locale is missing, setlocale returns null and changes nothing, so the
        // destructor then merely sets the same locale again.
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Also runs when a failed ASSERT returns from the middle of a test, so the locale does not
    // leak into the tests that follow.
    ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    // A copy would restore the saved setting a second time, possibly over a locale set in between.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

// The locales whose character classes and case mappings differ on glibc: "C" knows only ASCII,
// "C.UTF-8" all of Unicode; "" is whatever the environment names. The Windows C runtime has
// neither "POSIX" nor a UTF-8 locale.
#if defined(_WIN32)
const char* const kLocales[] = {"C", ""};
#else
// As "" may name any locale, rows run over this list must hold whatever the environment has
// chosen.
const char* const kLocales[] = {"C", "POSIX", "C.UTF-8", ""};
#endif

// The length alone decides where the text ends; a zero neither ends it early nor has to follow it.
TEST(ToText, TakesExactlyLengthCharacters) {
    // There is no zero after the z, so code that looked for one would read past the end of the
    // array.
    const Norvik::WideChar unterminated[] = {NORVIK_WIDE('x'), NORVIK_WIDE('y'), NORVIK_WIDE('z')};
    // With length 3 the result is a, zero, b: the zero is kept and the c is left out.
    const Norvik::WideChar withZero[] = {NORVIK_WIDE('a'), NORVIK_WIDE('\0'), NORVIK_WIDE('b'),
                                         NORVIK_WIDE('c')};
    // Lengths count code units, so 2 covers the whole emoji in the last row and leaves out the
    // exclamation mark. Expected texts with a zero inside are built from pointer and length, since
    // a plain literal would be cut at the zero.
    const struct {
        const char* name;
        StringRef ref;
        std::u16string expected;
    } rows[] = {
        {"whole text", {NORVIK_WIDE("abc"), 3}, u"abc"},
        {"characters beyond length ignored", {NORVIK_WIDE("abcdef"), 3}, u"abc"},
        {"no terminating zero needed", {unterminated, 3}, u"xyz"},
        {"a zero inside counts as a character", {withZero, 3}, std::u16string(u"a\0b", 3)},
        {"zero length over real characters", {NORVIK_WIDE("abc"), 0}, u""},
        {"null with length 0", {nullptr, 0}, u""},
        {"surrogate pair kept as two code units", {NORVIK_WIDE("\U0001F600!"), 2}, u"\U0001F600"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Text::toText(row.ref), row.expected);
    }
}

TEST(ToText, RoundTripsThroughStringRef) {
    // Evaluated at compile time: the array has 9 elements with its terminating zero, and the
    // reference counts 8.
    static_assert(Norvik::Text::literalRef(NORVIK_WIDE("WHAT_EEC")).length == 8,
                  "the zero is not counted");
    const Norvik::WideString text(NORVIK_WIDE("a\0b"), 3);
    const StringRef ref = Norvik::Text::toStringRef(text);
    // The reference points into the string's own buffer instead of a copy, so the string must
    // outlive it and stay unchanged while it is in use.
    EXPECT_EQ(ref.chars, text.c_str());
    EXPECT_EQ(ref.length, 3);
    EXPECT_EQ(Norvik::Text::toText(ref), std::u16string(u"a\0b", 3));
}

// The rules are atoi's: skip leading ASCII white space, take at most one sign, then read ASCII
// digits up to the first other character. No digits give 0, not an error, so a caller cannot tell
// "abc" from "0".
TEST(ToInteger, ReadsAsAtoiReadsTheUtf8Form) {
    // In "- 5" the space after the sign ends the reading before any digit, which gives 0, and "12
    // 34" stops at the space with 12. The literal with the zero is split because \05 would be read
    // as one octal escape.
    const struct {
        const char* name;
        std::u16string text;
        std::int32_t expected;
    } rows[] = {
        {"plain", u"42", 42},
        {"empty", u"", 0},
        {"leading ASCII white space", u" \t\n\v\f\r42", 42},
        {"white space after the sign stops", u"- 5", 0},
        {"plus sign", u"+7", 7},
        {"minus sign", u"-7", -7},
        {"two signs", u"+-7", 0},
        {"sign alone", u"-", 0},
        {"leading zeros", u"007", 7},
        {"negative leading zeros", u"-0042", -42},
        {"minus zero", u"-0", 0},
        {"trailing garbage", u"12abc", 12},
        {"trailing white space and digits", u"12 34", 12},
        {"no digits", u"abc", 0},
        {"hexadecimal is not read", u"0x1F", 0},
        {"exponent is not read", u"1e3", 1},
        {"decimal point stops", u"3.9", 3},
        {"zero code unit stops",
         std::u16string(u"4\0"
                        u"5",
                        3),
         4},
        {"largest", u"2147483647", INT32_MAX},
        {"smallest", u"-2147483648", INT32_MIN},
        {"no-break space is not white space", u"\u00A042", 0},
        {"ideographic space is not white space", u"\u300042", 0},
        {"fullwidth digits do not count", u"\uFF11\uFF12", 0},
        {"Arabic-Indic digit stops", u"4\u0663", 4},
        {"superscript digit stops", u"7\u00B2", 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Text::toInteger(row.text), row.expected);
        // Within the 32-bit range the library's own atoi is the reference.
        EXPECT_EQ(std::atoi(Norvik::Text::toUtf8(row.text).c_str()), row.expected);
    }
}

// Kept apart from the rows above because atoi has no defined result outside the range of int and
// cannot serve as the reference here.
TEST(ToInteger, SaturatesOutsideThe32BitRange) {
    // Some values are chosen to expose wrapping: 18446744073709551617 is 2^64 + 1 and would wrap
    // to 1, and 4294967296 is 2^32 and would wrap to 0 in 32 bits. The row of leading zeros shows
    // that the value counts, not the number of digits.
    const struct {
        const char* name;
        std::u16string text;
        std::int32_t expected;
    } rows[] = {
        {"one above the largest", u"2147483648", INT32_MAX},
        {"one below the smallest", u"-2147483649", INT32_MIN},
        {"far above", u"99999999999999999999999999", INT32_MAX},
        {"far below", u"-99999999999999999999999999", INT32_MIN},
        {"above 64 bits", u"18446744073709551617", INT32_MAX},
        {"above 32 bits with garbage after", u"4294967296xyz", INT32_MAX},
        {"many leading zeros do not overflow", u"000000000000000000000000012", 12},
        {"saturated with leading white space", u"  +3000000000", INT32_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Text::toInteger(row.text), row.expected);
    }
}

// Both directions are checked on the same rows, so each encoding must be exact and must lead back
// to the same code units.
TEST(Utf8, RoundTripsEveryEncodingLength) {
    // The rows sit on the borders where the encoded length changes: U+0080, U+0800 and U+10000,
    // and on both sides of the surrogate range. As an example, U+20AC splits into the bits 0010,
    // 000010 and 101100, which become E2, 82 and AC.
    const struct {
        const char* name;
        std::u16string text;
        std::string utf8;
    } rows[] = {
        {"empty", u"", ""},
        {"ASCII", u"abc", "abc"},
        {"zero code unit", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"two bytes, lowest", u"\u0080", "\xC2\x80"},
        {"two bytes", u"\u00E9", "\xC3\xA9"},
        {"two bytes, highest", u"\u07FF", "\xDF\xBF"},
        {"three bytes, lowest", u"\u0800", "\xE0\xA0\x80"},
        {"three bytes", u"\u20AC", "\xE2\x82\xAC"},
        {"just below the surrogates", u"\uD7FF", "\xED\x9F\xBF"},
        {"just above the surrogates", u"\uE000", "\xEE\x80\x80"},
        {"three bytes, highest", u"\uFFFF", "\xEF\xBF\xBF"},
        {"surrogate pair, lowest", u"\U00010000", "\xF0\x90\x80\x80"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"surrogate pair, highest", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"mixed", u"a\u00E9\u20AC\U0001F600z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Text::toUtf8(row.text), row.utf8);
        std::u16string back;
        std::size_t offset = 12345;
        // The two decoders differ in how they report errors, so on valid input both have to give
        // the same text.
        EXPECT_TRUE(Norvik::Text::fromUtf8(row.utf8, back, offset));
        EXPECT_EQ(back, row.text);
        EXPECT_EQ(Norvik::Text::toUtf16(row.utf8), row.text);
    }
}

// Encoding never fails: each surrogate without a partner becomes U+FFFD, the bytes EF BF BD. The
// original unit is lost, so these rows are not decoded back.
TEST(Utf8, UnpairedSurrogateBecomesReplacementCharacter) {
    // In the last row D800 is followed by another high surrogate and is replaced alone. D83D must
    // not be swallowed with it, as it forms a valid pair with DE00 and gives F0 9F 98 80.
    const struct {
        const char* name;
        std::u16string text;
        std::string utf8;
    } rows[] = {
        {"high surrogate at the end", u"a\xD800", "a\xEF\xBF\xBD"},
        {"low surrogate alone", u"\xDC00z", "\xEF\xBF\xBDz"},
        {"high surrogate before a non-surrogate", u"\xD83D\x0041", "\xEF\xBF\xBD\x41"},
        {"pair in the wrong order", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two high surrogates, then a low one", u"\xD800\xD83D\xDE00",
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Text::toUtf8(row.text), row.utf8);
    }
}

// The offset is where the bad sequence starts, not where the wrong byte stands. In "ok" followed
// by E2 82 28 the wrong byte is at 4, but the sequence and the reported offset begin at 2.
TEST(Utf8, InvalidInputGivesTheOffsetOfTheFirstBadSequence) {
    // Some literals are split because a hex escape takes in every hex digit that follows, so an A
    // or b written directly after it would become part of the byte. In the last row a, C3 A9 and b
    // fill offsets 0 to 3, so the first bad sequence is at 4 and the FF after it is not reported.
    const struct {
        const char* name;
        std::string utf8;
        std::size_t offset;
    } rows[] = {
        {"truncated two-byte sequence", "ab\xC3", 2},
        {"truncated three-byte sequence", "\xE2\x82", 0},
        {"truncated four-byte sequence", "x\xF0\x9F\x98", 1},
        {"truncated sequence followed by ASCII",
         "\xE2\x82"
         "A",
         0},
        {"overlong two bytes (C0)", "\xC0\xAF", 0},
        {"overlong two bytes (C1)", "\xC1\xBF", 0},
        {"overlong three bytes", "a\xE0\x80\xAF", 1},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0},
        {"high surrogate encoded", "ok\xED\xA0\x80", 2},
        {"low surrogate encoded", "\xED\xBF\xBF", 0},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0},
        {"byte FF", "z\xFF", 1},
        {"lone continuation byte", "\x80", 0},
        {"continuation byte first, continuation bytes after", "\x80\x90\x80\x80", 0},
        {"byte C1 before continuation bytes", "a\xC1\x80\x80", 1},
        {"lead byte F8 of a five-byte form", "\xF8\x88\x80\x80\x80", 0},
        {"byte FF before continuation bytes", "\xFF\x80\x80\x80", 0},
        {"continuation byte after a complete sequence", "\xC3\xA9\x80", 2},
        {"bad second byte", "\xC3\x28", 0},
        {"bad third byte", "ok\xE2\x82\x28", 2},
        {"bad fourth byte", "\xF0\x9F\x98\x28", 0},
        {"first of two bad sequences",
         "a\xC3\xA9"
         "b\xE2\x28\xA1\xFF",
         4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string out;
        // No row expects this value, so an offset that was never written fails the comparison.
        std::size_t offset = 12345;
        EXPECT_FALSE(Norvik::Text::fromUtf8(row.utf8, out, offset));
        EXPECT_EQ(offset, row.offset);
        // The same input makes the other decoder throw, so its callers must be ready for an
        // exception when the bytes come from outside.
        EXPECT_THROW(Norvik::Text::toUtf16(row.utf8), std::invalid_argument);
    }
}

// Only A to Z and a to z are folded. The rows run under several locales because the C library's
// case functions would give different answers from one to the next.
TEST(EqualsNoCase, FoldsAsciiLettersOnlyWhateverTheLocale) {
    // The characters @ and ` are 32 apart, just like A and a, and so are [ and {, so folding by
    // flipping that bit without a range check would make them equal. The Kelvin sign has k as its
    // Unicode lower case, which a folding based on the locale could match.
    const struct {
        const char* name;
        std::u16string a;
        std::u16string b;
        bool expected;
    } rows[] = {
        {"same", u"ProductClass", u"ProductClass", true},
        {"case differs", u"productclass", u"PRODUCTCLASS", true},
        {"every ASCII letter", u"abcdefghijklmnopqrstuvwxyz", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"both empty", u"", u"", true},
        {"one empty", u"a", u"", false},
        {"prefix only", u"abc", u"abcd", false},
        {"one letter differs", u"abc", u"abd", false},
        {"digits and punctuation equal", u"a-1_b", u"A-1_B", true},
        {"@ is not a capital `", u"@", u"`", false},
        {"[ is not a capital {", u"[\\]^", u"{|}~", false},
        {"I and i", u"I", u"i", true},
        {"dotless i is not I", u"\u0131", u"I", false},
        {"dotted capital I is not i", u"\u0130", u"i", false},
        {"Kelvin sign is not k", u"\u212A", u"k", false},
        {"accented letters are not folded", u"\u00C9", u"\u00E9", false},
        {"accented letters equal themselves", u"caf\u00E9", u"CAF\u00E9", true},
        {"zero code unit compared as a character", std::u16string(u"a\0b", 3),
         std::u16string(u"A\0c", 3), false},
    };
    for (const char* locale : kLocales) {
        // Made anew in each pass, so the previous locale is back before the next one is set.
        ScopedLocale scope(locale);
        if (!scope.active()) {
            // Only the environment's locale may be missing; glibc has the others built in.
            ASSERT_STREQ(locale, "");
            continue;
        }
        SCOPED_TRACE(std::string("locale \"") + locale + "\"");
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(Norvik::Text::equalsNoCase(row.a, row.b), row.expected);
            // Asked the other way round as well, so that the shorter text is once the first
            // argument and once the second, as with "abc" and "abcd".
            EXPECT_EQ(Norvik::Text::equalsNoCase(row.b, row.a), row.expected);
        }
    }
}

// The rows here hold under every locale in the list; white space beyond ASCII that depends on the
// locale has its own test below.
TEST(TrimWhiteSpace, RemovesAsciiWhiteSpaceAtBothEnds) {
    // Text that is all white space trims to nothing, and white space between other characters
    // stays. A zero code unit is an ordinary character: space, zero, space becomes a text of
    // length 1, not an empty one.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string expected;
    } rows[] = {
        {"empty", u"", u""},
        {"only white space", u" \t\n\v\f\r", u""},
        {"nothing to trim", u"a b", u"a b"},
        {"inner white space kept", u"  a \t b  ", u"a \t b"},
        {"line breaks of an indented file", u"\r\n    answer\r\n  ", u"answer"},
        {"single character", u" x ", u"x"},
#if !defined(_WIN32)
        // The Windows C runtime (measured under wine) counts U+00A0 as white space in every locale.
        {"no-break space is kept", u"\u00A0x\u00A0", u"\u00A0x\u00A0"},
#endif
        {"zero code unit is kept", std::u16string(u" \0 ", 3), std::u16string(u"\0", 1)},
    };
    for (const char* locale : kLocales) {
        ScopedLocale scope(locale);
        if (!scope.active()) {
            // Only the environment's locale may be missing; glibc has the others built in.
            ASSERT_STREQ(locale, "");
            continue;
        }
        SCOPED_TRACE(std::string("locale \"") + locale + "\"");
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(Norvik::Text::trimWhiteSpace(row.text), row.expected);
        }
    }
}

// The Windows C runtime classifies wide characters by one table, whatever the locale; which
// characters beyond ASCII the plug-in trims there is still to be settled, and not pinned here.
#if !defined(_WIN32)
TEST(TrimWhiteSpace, FollowsTheLocalesWideCharacterClasses) {
    // Each row names its locale because the result depends on it: U+3000 before an x is trimmed
    // under C.UTF-8 and kept under C. A change of the process locale can therefore change what
    // trimming removes. The zero-width space and the byte-order mark stay even under UTF-8,
    // although they are invisible.
    const struct {
        const char* name;
        const char* locale;
        std::u16string text;
        std::u16string expected;
    } rows[] = {
        {"ideographic space under UTF-8", "C.UTF-8", u"\u3000x\u3000", u"x"},
        {"em space and line separator under UTF-8", "C.UTF-8", u"\u2003x\u2028", u"x"},
        {"Ogham space mark under UTF-8", "C.UTF-8", u"\u1680x", u"x"},
        {"figure space is not white space", "C.UTF-8", u"\u2007x", u"\u2007x"},
        {"zero-width space is not white space", "C.UTF-8", u"\u200Bx", u"\u200Bx"},
        {"byte-order mark is not white space", "C.UTF-8", u"\uFEFFx", u"\uFEFFx"},
        {"ideographic space under C", "C", u"\u3000x", u"\u3000x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for each row, since neighbouring rows may need different locales.
        ScopedLocale scope(row.locale);
        // No skipping here: the rows do not use the environment's locale, and without the named
        // one the expected text would mean nothing.
        ASSERT_TRUE(scope.active());
        EXPECT_EQ(Norvik::Text::trimWhiteSpace(row.text), row.expected);
    }
}

#endif

} // namespace
