// Inputs that once tripped a fuzz target, replayed through the same layers and the same checks:
// the byte edits, the parse and tree walk, and the three readers against a std::map built from
// the same document.

#include "ReferenceTables.h"
#include "ReliabilitySupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/ProductMap.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// An unformatted iterator keeps whitespace and NUL bytes, so the reference sees the file's exact
// bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Walks both containers in step, so the table must iterate in the map's key order. The size
// assertion leaves this helper on a mismatch, which keeps `want` from running past the map's end;
// the caller still carries on with its next check.
template <class Table, class Key>
void expectSameEntries(const Table& table, const std::map<Key, std::int32_t>& expected) {
    ASSERT_EQ(table.size(), expected.size());
    auto want = expected.begin();
    for (const auto& entry : table) {
        EXPECT_EQ(Norvik::Mapping::KeyOrder<Key>::compare(entry.key, want->first), 0);
        EXPECT_EQ(entry.value, want->second);
        ++want;
    }
}

TEST(FuzzRegressions, EveryKeptInputReadsSanelyAndQuickly) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSIONS))
        inputs.push_back(entry.path());
    // An empty directory would otherwise pass without testing anything. Sorting follows because
    // directory iteration has no fixed order.
    ASSERT_FALSE(inputs.empty());
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string content = readBytes(input);
        Tshost::Support::StdoutRedirect quiet;
        // Taken before the work so that the peak can be judged as growth: 524287 KiB more gives
        // 511 and passes, 524288 gives 512 and fails.
        const long residentBefore = Reliability::residentKb();
        const bool peakKnown = Reliability::resetPeak();
        const auto start = std::chrono::steady_clock::now();

        const Fuzz::ReferenceTables reference =
            Fuzz::referenceTables(content.data(), content.size());
        const std::u16string path = Norvik::Text::toUtf16(input.string());
        expectSameEntries(Fuzz::readOrEmpty(Norvik::Mapping::readProductMap, path),
                          reference.products);
        expectSameEntries(Fuzz::readOrEmpty(Norvik::Mapping::readEventMap, path), reference.events);
        expectSameEntries(Fuzz::readOrEmpty(Norvik::Mapping::readEecMap, path), reference.eecs);
        // One time covers the reference and all three readers. It is checked only afterwards, so
        // it does not interrupt a reading that hangs.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long peakMb = (Reliability::peakResidentKb() - residentBefore) / 1024;
        quiet.stop();
        EXPECT_LT(seconds, 20.0);
        // Without a reset, the peak could still be that of an earlier input.
        if (peakKnown && !Reliability::sanitized()) {
            EXPECT_LT(peakMb, 512);
        }
    }
}

} // namespace
