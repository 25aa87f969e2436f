/*
 * Builds a JUnit XML report in memory and writes it in one go at the end. Each addCase call
 * appends a finished element and updates the counters. The counts belong in the opening tags,
 * ahead of the cases, so nothing can be written before commit knows them.
 */
#include "JunitReport.h"

#include "support/XmlText.h"

#include <initializer_list>

namespace {

// Text for an attribute or element: markup escaped, and the control characters that XML 1.0
// cannot hold at all shown as U+FFFD.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Runs one step past the end so that the last stretch is flushed as well. For the bytes a,
    // 0x01, b, the control byte at 1 flushes "a" and adds U+FFFD, and the end at 3 flushes "b".
    // When the last byte is a control character, the final stretch is empty.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool control = i < text.size() && static_cast<unsigned char>(text[i]) < 0x20 &&
                             text[i] != '\t' && text[i] != '\n' && text[i] != '\r';
        if (i < text.size() && !control)
            continue;
        Tshost::Support::appendXmlEscaped(out, std::string_view(text).substr(from, i - from));
        if (control)
            out += "\xEF\xBF\xBD";
        from = i + 1;
    }
    return out;
}

} // namespace

Tshost::JunitReport::JunitReport(const std::string& path) : output_(path) {}

void Tshost::JunitReport::addCase(const std::string& name, const std::vector<Failure>& failures) {
    ++count_;
    cases_ += "    <testcase classname=\"tshost.batch\" name=\"" + escaped(name) + "\"";
    if (failures.empty()) {
        cases_ += "/>\n";
        return;
    }
    // Counts rows, not questions: a row with three differing questions adds three failure elements
    // but one to the total.
    ++failing_;
    cases_ += ">\n";
    for (const Failure& failure : failures) {
        // An empty recorded state is spelled "nothing", so the message does not break off after
        // "expected".
        const std::string message = failure.question + " expected " +
                                    (failure.expected.empty() ? "nothing" : failure.expected) +
                                    ", got " + failure.got;
        cases_ += "      <failure type=\"state\" message=\"" + escaped(message) + "\">" +
                  escaped(message) + "</failure>\n";
    }
    cases_ += "    </testcase>\n";
}

void Tshost::JunitReport::commit(const std::string& suite) {
    // There is a single suite, so the same counts serve both the outer and the inner element.
    const std::string counts = " tests=\"" + std::to_string(count_) + "\" failures=\"" +
                               std::to_string(failing_) + "\" errors=\"0\"";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + counts +
                             ">\n  <testsuite name=\"" + escaped(suite) + "\"" + counts + ">\n";
    const std::string tail = "  </testsuite>\n</testsuites>\n";
    // A short write shows in the file's error state, which commit reports with the file's name.
    for (const std::string* part : {&head, static_cast<const std::string*>(&cases_), &tail})
        std::fwrite(part->data(), 1, part->size(), output_.file());
    output_.commit();
}
