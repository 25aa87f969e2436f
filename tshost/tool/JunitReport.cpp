#include "JunitReport.h"

#include "support/HostName.h"
#include "support/XmlText.h"

#include <cinttypes>
#include <cstdio>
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

// `time` as "YYYY-MM-DDTHH:MM:SS" in UTC, the schema's form, which has no zone. The civil date
// of a day count, as the proleptic Gregorian calendar gives it, needs no C library call that
// differs between platforms.
std::string utcTimestamp(std::chrono::system_clock::time_point time) {
    const std::int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t shifted = days + 719468; // days since 0000-03-01
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153; // 0 is March
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Room for any 64-bit fields, which the compiler cannot see are a date's.
    char text[128];
    std::snprintf(text, sizeof text,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 "T%02" PRId64 ":%02" PRId64
                  ":%02" PRId64,
                  year, month, day, rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

// Seconds with milliseconds, as CI systems show a test's time.
std::string secondsOf(std::chrono::steady_clock::duration duration) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

} // namespace

Tshost::JunitReport::JunitReport(const std::string& path)
    : output_(path), timestamp_(utcTimestamp(std::chrono::system_clock::now())),
      started_(Clock::now()), lastCase_(started_) {}

void Tshost::JunitReport::addCase(const std::string& name, const std::vector<Failure>& failures) {
    const Clock::time_point now = Clock::now();
    ++count_;
    cases_ += "    <testcase classname=\"tshost.batch\" name=\"" + escaped(name) + "\" time=\"" +
              secondsOf(now - lastCase_) + "\"";
    lastCase_ = now;
    if (failures.empty()) {
        cases_ += "/>\n";
        return;
    }
    ++failing_;
    // The schema allows one failure per case: it names every question that differs.
    std::string message;
    for (const Failure& failure : failures)
        message += (message.empty() ? "" : "; ") + failure.question + " expected " +
                   (failure.expected.empty() ? "nothing" : failure.expected) + ", got " +
                   failure.got;
    cases_ += ">\n      <failure type=\"state\" message=\"" + escaped(message) + "\">" +
              escaped(message) + "</failure>\n    </testcase>\n";
}

void Tshost::JunitReport::commit(const std::string& suite) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"" +
                             escaped(suite) + "\" timestamp=\"" + timestamp_ + "\" hostname=\"" +
                             escaped(Support::hostName()) + "\" tests=\"" + std::to_string(count_) +
                             "\" failures=\"" + std::to_string(failing_) +
                             "\" errors=\"0\" time=\"" + secondsOf(Clock::now() - started_) +
                             "\">\n" + "  <properties/>\n";
    const std::string tail = "  <system-out/>\n  <system-err/>\n</testsuite>\n";
    // A short write shows in the file's error state, which commit reports with the file's name.
    for (const std::string* part : {&head, static_cast<const std::string*>(&cases_), &tail})
        std::fwrite(part->data(), 1, part->size(), output_.file());
    output_.commit();
}
