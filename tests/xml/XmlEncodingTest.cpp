// The encodings a document declares, and the decoding the XML layer does itself where the
// platform's converters fall short.

#include "xml/JapaneseDecoding.h"
#include "xml/SystemDecoding.h"
#include "xml/XmlDeclaration.h"
#include "xml/XmlParserInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Norvik::Xml::JapaneseEncoding;
using namespace std::string_literals;

// The answer is the name exactly as written, its case unchanged, and an empty string whenever no
// complete declaration with a quoted encoding opens the bytes. An encoding attribute on the root
// or in another processing instruction does not count.
TEST(DeclaredEncoding, ReadsTheDeclarationsEncodingAsWritten) {
    const struct {
        const char* name;
        // A std::string, since the UTF-16 row has zeros inside: its s suffix keeps all 12 bytes,
        // where a plain literal would end at the first zero and leave just "<".
        std::string bytes;
        std::string encoding;
    } rows[] = {
        {"double quotes", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r/>", "EUC-JP"},
        {"single quotes, spaces round '='", "<?xml version='1.0' encoding = 'shift_jis' ?>",
         "shift_jis"},
        {"line ends inside", "<?xml\r\nversion=\"1.0\"\r\nencoding=\"ISO-2022-JP\"?>",
         "ISO-2022-JP"},
        {"no encoding", "<?xml version=\"1.0\"?><r encoding=\"UTF-8\"/>", ""},
        {"no declaration", "<r/>", ""},
        {"a processing instruction, not a declaration", "<?xml-stylesheet encoding=\"x\"?>", ""},
        {"a declaration that does not end", "<?xml version=\"1.0\" encoding=\"EUC-JP\"", ""},
        {"a value without quotes", "<?xml version=\"1.0\" encoding=EUC-JP?>", ""},
        {"a value between other characters than quotes",
         "<?xml version=\"1.0\" encoding=xEUC-JPx ?>", ""},
        {"\" encoding\" earlier inside another value",
         "<?xml version=\"1.0 encoding\" standalone=' encoding' encoding=\"EUC-JP\"?>", "EUC-JP"},
        {"UTF-16: not ASCII-compatible", "<\0?\0x\0m\0l\0 \0"s, ""},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Xml::declaredEncoding(row.bytes), row.encoding);
    }
}

// A name must match as a whole: ISO-2022-JP-2 begins like a known name but is another encoding,
// and gives None. So does Shift_JIS, which these decoders do not handle.
TEST(JapaneseDecoding, KnowsBothEncodingsByTheirUsualNamesInAnyCase) {
    const struct {
        const char* name;
        JapaneseEncoding encoding;
    } rows[] = {
        {"EUC-JP", JapaneseEncoding::EucJp},
        {"euc-jp", JapaneseEncoding::EucJp},
        {"eucJP", JapaneseEncoding::EucJp},
        {"x-euc-jp", JapaneseEncoding::EucJp},
        {"ISO-2022-JP", JapaneseEncoding::Iso2022Jp},
        {"csISO2022JP", JapaneseEncoding::Iso2022Jp},
        {"Shift_JIS", JapaneseEncoding::None},
        {"ISO-2022-JP-2", JapaneseEncoding::None},
        {"", JapaneseEncoding::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Xml::japaneseEncodingNamed(row.name), row.encoding);
    }
}

// Each two-byte run reaches the run decoder as EUC-JP bytes; here it answers them in hex, so
// that the run boundaries show.
std::optional<std::u16string> hexRun(std::string_view euc) {
    static const char digits[] = "0123456789ABCDEF";
    std::u16string text = u"[";
    for (const char c : euc) {
        // Plain char may be signed, and a byte such as 0xA5 would then give a negative index; as
        // unsigned it gives 'A' and '5'.
        const auto byte = static_cast<unsigned char>(c);
        text += static_cast<char16_t>(digits[byte >> 4]);
        text += static_cast<char16_t>(digits[byte & 15]);
    }
    return text + u"]";
}

// A run's seven-bit bytes get their high bit set to become EUC-JP: "%W%j" is 25 57 25 6A and
// arrives as A5 D7 A5 EA. One bad escape, odd byte or line end inside a run makes the whole result
// nullopt, with no partial text.
TEST(JapaneseDecoding, Iso2022JpSwitchesSetsByItsEscapes) {
    const struct {
        const char* name;
        // The DEL row splits its literal because a \x escape takes all the hex digits that follow:
        // "\x7Fb" would be one escape, not DEL and a 'b'.
        std::string bytes;
        std::optional<std::u16string> text;
    } rows[] = {
        {"ASCII alone, line ends kept", "a\r\nb", u"a\r\nb"},
        {"a JIS X 0208 run between ASCII", "x\x1B$B%W%j\x1B(By", u"x[A5D7A5EA]y"},
        {"the 1978 designation too", "\x1B$@F|\x1B(B", u"[C6FC]"},
        {"JIS X 0201 Roman: yen sign and overline", "\x1B(J\\~a\x1B(B\\", u"\u00A5\u203Ea\\"},
        {"an escape of another set", "\x1B$(Dab\x1B(B", std::nullopt},
        {"a run cut halfway", "\x1B$B%W%\x1B(B", std::nullopt},
        {"a line end inside a run", "\x1B$B%W\r\n\x1B(B", std::nullopt},
        {"DEL, the last seven-bit byte, in ASCII",
         "a\x7F"
         "b",
         u"a\x7F"
         "b"},
        {"DEL in JIS X 0201 Roman", "\x1B(J\x7F\x1B(B", u"\x7F"},
        {"an eight-bit byte", "caf\xE9", std::nullopt},
        {"the first eight-bit byte", "a\x80", std::nullopt},
        {"an escape cut short", "a\x1B$", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Norvik::Xml::decodeIso2022Jp(row.bytes, hexRun), row.text);
    }
    // The run itself is well formed here, so the refusal can come only from the callback, and it
    // must end the whole decoding.
    EXPECT_EQ(Norvik::Xml::decodeIso2022Jp(
                  "\x1B$B%W\x1B(B",
                  [](std::string_view) -> std::optional<std::u16string> { return std::nullopt; }),
              std::nullopt)
        << "a run the decoder refuses";
}

#if defined(_WIN32)
// Three forms in one text: ASCII with its line end, two-byte characters (A5 D7 is U+30D7, C6 FC is
// U+65E5), and 8E followed by one byte for half-width katakana (8E B6 is U+FF76). A lone A5 lacks
// its second byte, and nothing is returned.
TEST(JapaneseDecoding, EucJpDecodesByTheSystemsCodePage) {
    EXPECT_EQ(Norvik::Xml::decodeEucJp("a\r\n\xA5\xD7\x8E\xB6\xC6\xFC"),
              std::optional<std::u16string>(u"a\r\n\u30D7\uFF76\u65E5"));
    EXPECT_EQ(Norvik::Xml::decodeEucJp("\xA5"), std::nullopt) << "a sequence cut short";
}
#endif

// The list is the same on all platforms, so a name added here must be readable wherever the tests
// are built. An unknown name is answered with false.
TEST(EncodingReadable, KnowsWhatThisPlatformCanRead) {
    for (const char* name :
         {"UTF-8", "UTF-16", "ISO-8859-1", "windows-1252", "Shift_JIS", "EUC-JP", "ISO-2022-JP"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Norvik::Xml::encodingReadable(name));
    }
    EXPECT_FALSE(Norvik::Xml::encodingReadable("x-no-such-encoding"));
}

} // namespace
