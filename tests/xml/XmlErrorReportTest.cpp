/*
 * Checks the line that the error handler writes to stdout for a parser report, both for exceptions
 * made by hand and for real parses. For real parses the place and message are first recorded from
 * the same text, so the expected line does not fix the parser library's wording. Stdout and the
 * locale belong to the whole process: most tests redirect the one and set the other for a limited
 * scope. Where the stream's orientation or interrupted writes matter, the code runs apart from the
 * test process with a stdout of its own. What follows a report is checked as well, since a report
 * must not spoil the host's later output.
 */
#include "xml/CNorvikXercesErrorHandler.h"

#include "XmlTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#if !defined(_WIN32)
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>
#endif
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

using Tshost::Support::StdoutRedirect;
using XERCES_CPP_NAMESPACE::ErrorHandler;
using XERCES_CPP_NAMESPACE::SAXParseException;
using XmlTest::ParseReport;
using XmlTest::parseText;
using XmlTest::recordParseReports;
using XmlTest::reportLine;
using XmlTest::ScopedLocale;

namespace {

using namespace std::chrono_literals;

enum class Callback { Warning, Error, FatalError };

// The redirection starts only once the handler exists and stops right after the one call, so the
// result is what that callback wrote and nothing else.
std::string captureReport(Callback callback, const SAXParseException& exception) {
    Norvik::CNorvikXercesErrorHandler handler;
    ErrorHandler& base = handler; // called through the interface, as the parser calls it
    StdoutRedirect output;
    switch (callback) {
    case Callback::Warning:
        base.warning(exception);
        break;
    case Callback::Error:
        base.error(exception);
        break;
    case Callback::FatalError:
        base.fatalError(exception);
        break;
    }
    return output.stop();
}

#if !defined(_WIN32)
// The message as a locale without those characters prints it: one '?' for each character
// beyond ASCII, a surrogate pair being one character.
std::string withQuestionMarks(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}
#endif

// The severity cannot be told from the line. Whoever reads the output can rely on the leading
// space, on numbers without padding, and on "error = " standing there even when the message is
// empty.
TEST(ReportLine, SameFormForEverySeverity) {
    const struct {
        const char* name;
        Callback callback;
        std::uint64_t line;
        std::uint64_t column;
        const char16_t* message;
        std::string expected;
    } rows[] = {
        {"warning", Callback::Warning, 3, 17, u"a warning",
         " XML Parse error: line=3,column=17, error = a warning\n"},
        {"error", Callback::Error, 3, 17, u"an error",
         " XML Parse error: line=3,column=17, error = an error\n"},
        {"fatal error", Callback::FatalError, 3, 17, u"a fatal error",
         " XML Parse error: line=3,column=17, error = a fatal error\n"},
        {"zero position", Callback::Error, 0, 0, u"m",
         " XML Parse error: line=0,column=0, error = m\n"},
        {"large position, no padding", Callback::Warning, 123456, 7890, u"m",
         " XML Parse error: line=123456,column=7890, error = m\n"},
        {"empty message", Callback::FatalError, 1, 2, u"",
         " XML Parse error: line=1,column=2, error = \n"},
        {"message with its own punctuation", Callback::Error, 5, 6,
         u"expected end of tag 'b', line=9",
         " XML Parse error: line=5,column=6, error = expected end of tag 'b', line=9\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SAXParseException exception(row.message, nullptr, nullptr, row.line, row.column);
        EXPECT_EQ(captureReport(row.callback, exception), row.expected);
    }
}

// Xerces calls this while it sets up a parse, so output here would put a stray line before a
// document's reports.
TEST(ReportLine, ResetErrorsWritesNothing) {
    Norvik::CNorvikXercesErrorHandler handler;
    StdoutRedirect output;
    handler.resetErrors();
    EXPECT_EQ(output.stop(), "");
}

TEST(ReportLine, FatalErrorAtAKnownPosition) {
    const std::string text = "<r>\n  <answer v=\"1\"/>\n<answer v='2'></c>\n</r>\n";
    const std::vector<ParseReport> reports = recordParseReports(text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].line, 3u);
    EXPECT_EQ(reports[0].column, 17u);
    ASSERT_FALSE(reports[0].message.empty());

    StdoutRedirect output;
    const Norvik::Xml::XmlDocument document = parseText(text);
    EXPECT_EQ(output.stop(), " XML Parse error: line=3,column=17, error = " +
                                 Norvik::Text::toUtf8(reports[0].message) + "\n");
    // The tree built before the error is handed out, the element left open included.
    EXPECT_EQ(XmlTest::attributeValues(XmlTest::answersOf(document), u"v"),
              (std::vector<std::string>{"1", "2"}));
}

// Attribute a, attribute b and notation n are each declared twice, which makes three reports. None
// of them ends the parse: both entries are in the document, and the lines stand in the order of
// the reports with nothing between them.
TEST(ReportLine, OneLinePerRecoverableError) {
    const std::string text = "<!DOCTYPE r [\n"
                             "<!ATTLIST r a CDATA #IMPLIED a CDATA #IMPLIED>\n"
                             "<!ATTLIST r b CDATA #IMPLIED b CDATA #IMPLIED>\n"
                             "<!NOTATION n SYSTEM \"x\"><!NOTATION n SYSTEM \"x\">\n"
                             "]>\n"
                             "<r><answer v=\"1\"/><answer v=\"2\"/></r>";
    const std::vector<ParseReport> reports = recordParseReports(text);
    ASSERT_EQ(reports.size(), 3u);

    StdoutRedirect output;
    const Norvik::Xml::XmlDocument document = parseText(text);
    const std::string written = output.stop();
    EXPECT_EQ(written, reportLine(reports[0]) + reportLine(reports[1]) + reportLine(reports[2]));
    EXPECT_EQ(XmlTest::attributeValues(XmlTest::answersOf(document), u"v"),
              (std::vector<std::string>{"1", "2"}));
}

#if defined(_WIN32)
// Windows has no locale for it: UTF-8 to a file or pipe, whatever the C runtime's locale.
TEST(ReportLine, NonAsciiMessageIsUtf8InAFile) {
    // The message holds a two-byte character, a surrogate pair and a high surrogate without its
    // partner. In UTF-8 they become C3 A9, F0 90 90 80 and, for the lone half, a '?'.
    const std::u16string message = u"tag '\u00E9\U00010400' \xD800!";
    const SAXParseException exception(message.c_str(), nullptr, nullptr, 1, 2);
    EXPECT_EQ(captureReport(Callback::Error, exception),
              " XML Parse error: line=1,column=2, error = tag '\xC3\xA9\xF0\x90\x90\x80' ?!\n");
    // Both the C and the C++ stream write here, in this order, so a report that left stdout in a
    // changed state would show in either line.
    StdoutRedirect later;
    std::printf("printf after\n");
    std::cout << "cout after" << std::endl;
    EXPECT_EQ(later.stop(), "printf after\ncout after\n");
}
#else
// The same message under two locales: where UTF-8 is not available, the accented letter and the
// surrogate pair become one '?' each, and the lone surrogate is a '?' in both.
TEST(ReportLine, NonAsciiMessageFollowsTheLocale) {
    const std::u16string message = u"tag '\u00E9\U00010400' \xD800!";
    const SAXParseException exception(message.c_str(), nullptr, nullptr, 1, 2);
    const struct {
        const char* locale;
        std::string expected;
    } rows[] = {
        {"C.UTF-8",
         " XML Parse error: line=1,column=2, error = tag '\xC3\xA9\xF0\x90\x90\x80' ?!\n"},
        {"C", " XML Parse error: line=1,column=2, error = tag '?"
              "?' ?!\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        ScopedLocale scope(LC_CTYPE, row.locale);
        ASSERT_TRUE(scope.active());
        EXPECT_EQ(captureReport(Callback::Error, exception), row.expected);
        // The stream is fine afterwards: later output still arrives.
        StdoutRedirect later;
        std::printf("printf after\n");
        std::cout << "cout after" << std::endl;
        EXPECT_EQ(later.stop(), "printf after\ncout after\n");
    }
}
#endif

// The stream orientations and the fork below are POSIX's; Windows' C runtime has neither.
#if !defined(_WIN32)
// What the host writes before and after a report line, each child process starting with a stdout
// whose orientation is undecided.
enum class Before { Nothing, Narrow, Wide };
// WideNonAscii is apart from Wide because the C locale cannot convert U+00E9 for wcout; the rows
// that use it run under C.UTF-8.
enum class After { Narrow, Wide, WideNonAscii };

TEST(ReportLine, LaterOutputSurvivesWhateverTheStreamsOrientation) {
    // A mismatched end tag whose element name is not ASCII: the parser's message quotes it.
    const std::string text = "<r><\xC3\xA9></x></r>";
    const std::vector<ParseReport> reports = recordParseReports(text);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_NE(reports[0].message.find(u'\u00E9'), std::u16string::npos);
    const std::string utf8Line = reportLine(reports[0]);
    // Both expected lines are made from one recorded report, so they differ only in how the
    // characters beyond ASCII are printed.
    const std::string asciiLine = reportLine(reports[0], withQuestionMarks(reports[0].message));

    // The first output to a C stream fixes it as byte or wide oriented, and output of the other
    // kind then fails. The "untouched" rows ask for narrow output after the report in one run and
    // for wide output in another, so the report itself may not fix the orientation.
    const struct {
        const char* name;
        const char* locale;
        Before before;
        After after;
        std::string expected;
    } rows[] = {
        {"untouched, narrow output after", "C.UTF-8", Before::Nothing, After::Narrow,
         utf8Line + "printf after\ncout after\n"},
        {"untouched, wide output after", "C.UTF-8", Before::Nothing, After::WideNonAscii,
         utf8Line + "wcout after \xC3\xA9\n"},
        {"untouched under C, narrow output after", "C", Before::Nothing, After::Narrow,
         asciiLine + "printf after\ncout after\n"},
        {"untouched under C, wide output after", "C", Before::Nothing, After::Wide,
         asciiLine + "wcout after\n"},
        {"byte-oriented under C", "C", Before::Narrow, After::Narrow,
         "before\n" + asciiLine + "printf after\ncout after\n"},
        {"byte-oriented under UTF-8", "C.UTF-8", Before::Narrow, After::Narrow,
         "before\n" + utf8Line + "printf after\ncout after\n"},
        {"wide-oriented under UTF-8", "C.UTF-8", Before::Wide, After::WideNonAscii,
         "before\n" + utf8Line + "wcout after \xC3\xA9\n"},
        {"wide-oriented under C", "C", Before::Wide, After::Wide,
         "before\n" + asciiLine + "wcout after\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new stdout, as an orientation once fixed stays until the stream is
        // reopened. The locale is set inside as well; _exit leaves at once, without flushing
        // buffers, if the locale is not installed.
        const std::string written = XmlTest::runWithFreshStdout([&] {
            if (std::setlocale(LC_CTYPE, row.locale) == nullptr)
                ::_exit(4);
            if (row.before == Before::Narrow)
                std::printf("before\n");
            if (row.before == Before::Wide)
                std::wcout << L"before\n";
            parseText(text);
            switch (row.after) {
            case After::Narrow:
                std::printf("printf after\n");
                std::cout << "cout after\n";
                break;
            case After::Wide:
                std::wcout << L"wcout after\n";
                break;
            case After::WideNonAscii:
                std::wcout << L"wcout after \u00E9\n";
                break;
            }
        });
        EXPECT_EQ(written, row.expected);
    }
}
#endif

#if !defined(_WIN32) // signals, pipes and fork
// An empty handler is still needed: by default SIGALRM ends the process, and an ignored signal
// would not interrupt a write.
void onAlarm(int /*signal*/) {}

TEST(ReportLine, EachLineIsWrittenWholeWhileSignalsInterruptTheWrites) {
    // Lines of every length go to a pipe that is read slowly, while a timer installed without
    // SA_RESTART interrupts the blocked writes: some fail with EINTR, some end short.
    std::vector<std::u16string> messages;
    for (int i = 0; i < 200; ++i)
        messages.push_back(u"short message " + Norvik::Text::toUtf16(std::to_string(i)));
    // With 150000 letters a line is longer than a Linux pipe holds by default, 64 KiB, so its
    // write has to block and can be interrupted halfway.
    for (int i = 0; i < 8; ++i)
        messages.push_back(std::u16string(150000, static_cast<char16_t>(u'a' + i)));
    std::string expected;
    for (std::size_t i = 0; i < messages.size(); ++i)
        expected += " XML Parse error: line=" + std::to_string(i + 1) +
                    ",column=2, error = " + Norvik::Text::toUtf8(messages[i]) + "\n";

    const std::optional<std::string> received = XmlTest::runGuarded(60s, [&messages] {
        // A fresh stream of undecided orientation, on a pipe.
        int fds[2];
        // Reopening clears the stream's orientation, and dup2 then puts the pipe under descriptor
        // 1. The original write end is closed next: while any copy of it stayed open, the reader
        // would wait for ever for the end of the data.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || ::pipe(fds) != 0 ||
            ::dup2(fds[1], STDOUT_FILENO) < 0)
            return std::string("no pipe");
        ::close(fds[1]);
        // Only this thread takes the signals: the reader starts with them blocked.
        sigset_t alarm;
        // A thread inherits the signal mask of its creator, so SIGALRM is blocked before the
        // reader is started and unblocked afterwards in the writing thread alone.
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        std::string text;
        // The reader appends to a string of the writing thread without a lock. That holds because
        // the other side touches it again only after join().
        std::thread reader([&text, in = fds[0]] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(in, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                // The pause after each piece of at most 4096 bytes keeps the pipe full, so that
                // the writer is blocked for much of the time.
                text.append(buffer, static_cast<std::size_t>(got));
                ::usleep(50);
            }
        });
        ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
        struct sigaction action {};
        action.sa_handler = onAlarm;
        ::sigaction(SIGALRM, &action, nullptr); // no SA_RESTART
        // Both pairs are seconds and microseconds: the first signal comes after 20 microseconds,
        // and then one every 20.
        const itimerval every{{0, 20}, {0, 20}};
        ::setitimer(ITIMER_REAL, &every, nullptr);

        Norvik::CNorvikXercesErrorHandler handler;
        // The handler is called without a parser. Line i + 1 and column 2 must match the numbers
        // in the expected text above.
        for (std::size_t i = 0; i < messages.size(); ++i)
            handler.error(SAXParseException(messages[i].c_str(), nullptr, nullptr, i + 1, 2));

        // A zero timer switches the signals off before the stream is closed and the thread joined.
        const itimerval stop{};
        ::setitimer(ITIMER_REAL, &stop, nullptr);
        // Both closes must come before join(): the reader ends only when no write end is left, and
        // the stream's own descriptor need not be number 1.
        std::fclose(stdout);
        ::close(STDOUT_FILENO);
        reader.join();
        return text;
    });
    ASSERT_TRUE(received.has_value());
    // The size is compared first, as it tells lost or repeated bytes apart from wrong ones. The
    // texts are compared with EXPECT_TRUE so that a failure does not print more than a megabyte.
    EXPECT_EQ(received->size(), expected.size());
    EXPECT_TRUE(*received == expected) << "the lines differ";
}
#endif

} // namespace
