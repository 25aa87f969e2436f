// A reader that fails while it builds its table: every failure is caught inside the leaf and
// written to the host log once; nothing leaks and the leaf stays usable.

#include "collectors/EecEvidenceCollector.h"
#include "collectors/EventEvidenceCollector.h"
#include "collectors/LeafLog.h"
#include "collectors/ProductEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "xml/XmlParseFailure.h"

#include <gtest/gtest.h>
#include <xercesc/util/RuntimeException.hpp>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

namespace {

// The allocation that fails: -1 lets every allocation through, N lets N more through and fails
// the next one, once.
std::atomic<long> allocationsBeforeFailure{-1};

void* allocate(std::size_t size) {
    long left = allocationsBeforeFailure.load();
    while (left >= 0 && !allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0)
        throw std::bad_alloc();
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using TestSupport::LogEntry;
using TestSupport::setParameter;

struct Leaf {
    const char* name;
    const char* suffix;
    std::function<std::unique_ptr<Norvik::EvidenceCollector>()> make;
};

TEST(ReadFailureTest, EveryFailedAllocationWhileReadingIsLoggedOnceAndAbsorbed) {
    const Leaf leaves[] = {
        {"product", "_products.xml", [] { return std::make_unique<ProductEvidenceCollector>(); }},
        {"event", "_events.xml", [] { return std::make_unique<EventEvidenceCollector>(); }},
        {"eec", "_eecs.xml", [] { return std::make_unique<EecEvidenceCollector>(); }},
    };
    TestSupport::TempDir dir;
    for (const Leaf& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        const std::string file = dir.write(std::string("m") + leaf.suffix, R"(<r>
            <answer product_class="ProductClassNumberOne" source_id="SourceNumberOne" event_id="1"
                    eec="ExtendedCodeNumberOne" state="1"/>
            <answer product_class="ProductClassNumberTwo" source_id="SourceNumberTwo" event_id="2"
                    eec="ExtendedCodeNumberTwo" state="2"/>
        </r>)");
        const LogEntry failure{1, "Error loading '" + file + "': not enough memory"};
        std::size_t logged = 0;
        bool completed = false;
        bool readingStarted = false;
        for (long allowed = 0; !completed; ++allowed) {
            SCOPED_TRACE(allowed);
            const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
            setParameter(*collector, "ModelBaseName", dir.file("m"));
            TestSupport::LogCapture log;
            bool provides = false;
            allocationsBeforeFailure = allowed;
            try {
                provides = collector->providesEvidence();
            } catch (const std::bad_alloc&) {
                // Only forming the file name, the first allocations, lies outside the guarded
                // reading.
                allocationsBeforeFailure = -1;
                EXPECT_FALSE(readingStarted);
                continue;
            }
            readingStarted = true;
            completed = allocationsBeforeFailure.exchange(-1) >= 0;
            EXPECT_TRUE(provides);
            const std::int32_t states = collector->getStateCount();
            if (completed) {
                EXPECT_EQ(states, 3);
                EXPECT_TRUE(log.entries().empty());
                break;
            }
            // Inside the parse or while the table is built, each failure is reported.
            EXPECT_EQ(states, 1);
            EXPECT_EQ(log.entries(), std::vector<LogEntry>{failure});
            logged += log.entries().size();
            EXPECT_EQ(collector->getStateCount(), 1) << "no second reading";
        }
        EXPECT_GT(logged, 0u) << "no failure reached the table building";
    }
}

TEST(ReadFailureTest, ParserLibraryExceptionIsLoggedWithItsMessage) {
    TestSupport::LogCapture log;
    const XERCES_CPP_NAMESPACE::RuntimeException exception(
        __FILE__, __LINE__, XERCES_CPP_NAMESPACE::XMLExcepts::CPtr_PointerIsZero);
    Norvik::Collectors::loadMappingLogged(u"C:\\m\\x_eecs.xml", [&] { throw exception; });
    Norvik::Collectors::loadMappingLogged(u"y.xml", [] { throw 42; });
    Norvik::Collectors::loadMappingLogged(u"z.xml", [] {});
    Norvik::Collectors::loadMappingLogged(
        u"w.xml", [] { throw Norvik::Xml::XmlParseFailure::memoryLimit(70000000); });
    const std::vector<LogEntry> expected = {
        {1, "Error loading 'C:\\m\\x_eecs.xml': " + Norvik::Text::toUtf8(exception.getMessage())},
        {1, "Error loading 'y.xml'"},
        {1, "Error loading 'w.xml': the file needs more memory than the parse's limit of "
            "70,000,000 bytes allows"},
    };
    EXPECT_EQ(log.entries(), expected);
    EXPECT_FALSE(Norvik::Text::toUtf8(exception.getMessage()).empty());
}

} // namespace
