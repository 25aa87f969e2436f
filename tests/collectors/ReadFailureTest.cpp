// A reader that fails while it builds its table: every failure is caught inside the leaf and
// written to the host log once; nothing leaks and the leaf stays usable.

#include "collectors/EecEvidenceCollector.h"
#include "collectors/EventEvidenceCollector.h"
#include "collectors/LeafLog.h"
#include "collectors/ProductEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "FailingAllocation.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "xml/XmlParseFailure.h"

#include <gtest/gtest.h>
#include <xercesc/util/RuntimeException.hpp>

#include <functional>
#include <memory>
#include <new>

namespace {

using TestSupport::LogEntry;
using TestSupport::setParameter;

// Holds a factory, not a collector: a leaf reads its file only once, so each pass of the
// allocation loop needs a new one.
struct Leaf {
    const char* name;
    const char* suffix;
    std::function<std::unique_ptr<Norvik::EvidenceCollector>()> make;
};

// Raises the number of allocations let through by one per pass, so the failure moves from the
// first allocation of the reading to the last. The pass in which no allocation fails ends the
// loop.
TEST(ReadFailureTest, EveryFailedAllocationWhileReadingIsLoggedOnceAndAbsorbed) {
    const Leaf leaves[] = {
        {"product", "_products.xml", [] { return std::make_unique<ProductEvidenceCollector>(); }},
        {"event", "_events.xml", [] { return std::make_unique<EventEvidenceCollector>(); }},
        {"eec", "_eecs.xml", [] { return std::make_unique<EecEvidenceCollector>(); }},
    };
    TestSupport::TempDir dir;
    for (const Leaf& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        // Each answer carries the attributes of all three kinds, so one text serves every leaf.
        // Its two entries give a state count of 3, one more than the entries; a failed reading
        // leaves 1.
        const std::string file = dir.write(std::string("m") + leaf.suffix, R"(<r>
            <answer product_class="ProductClassNumberOne" source_id="SourceNumberOne" event_id="1"
                    eec="ExtendedCodeNumberOne" state="1"/>
            <answer product_class="ProductClassNumberTwo" source_id="SourceNumberTwo" event_id="2"
                    eec="ExtendedCodeNumberTwo" state="2"/>
        </r>)");
        const LogEntry failure{1, "Error loading '" + file + "': not enough memory"};
        std::size_t logged = 0;
        bool completed = false;
        for (long allowed = 0; !completed; ++allowed) {
            SCOPED_TRACE(allowed);
            const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
            setParameter(*collector, "ModelBaseName", dir.file("m"));
            // Begun anew in each pass, so the entries compared below come from this one reading.
            TestSupport::LogCapture log;
            // From forming the file's name to building the table, nothing leaves the leaf.
            TestSupport::failAllocationAfter(allowed);
            const bool provides = collector->providesEvidence();
            // Disarmed before the first EXPECT, as the assertions and later calls may allocate too
            // and must not meet the failure meant for the reading.
            completed = TestSupport::disarmAllocationFailure();
            EXPECT_TRUE(provides);
            const std::int32_t states = collector->getStateCount();
            if (completed) {
                EXPECT_EQ(states, 3);
                EXPECT_TRUE(log.entries().empty());
                break;
            }
            // Wherever it came, each failure is reported.
            EXPECT_EQ(states, 1);
            EXPECT_EQ(log.entries(), std::vector<LogEntry>{failure});
            logged += log.entries().size();
            EXPECT_EQ(collector->getStateCount(), 1) << "no second reading";
        }
        // If the very first pass completed, the loop would end without having checked a failure;
        // the total shows that at least one was logged.
        EXPECT_GT(logged, 0u) << "no allocation failed";
    }
}

// Hands loadMappingLogged callbacks that throw different things. It forms the file name from the
// base name and the kind, passes it to the callback and turns whatever is thrown into one log
// entry.
TEST(ReadFailureTest, ParserLibraryExceptionIsLoggedWithItsMessage) {
    TestSupport::LogCapture log;
    const XERCES_CPP_NAMESPACE::RuntimeException exception(
        __FILE__, __LINE__, XERCES_CPP_NAMESPACE::XMLExcepts::CPtr_PointerIsZero);
    using Norvik::Mapping::MappingKind;
    using FileName = const std::u16string&;
    Norvik::Collectors::loadMappingLogged(u"C:\\m\\x", MappingKind::Eec,
                                          [&](FileName) { throw exception; });
    // An int carries no message, so the entry ends after the file name.
    Norvik::Collectors::loadMappingLogged(u"y", MappingKind::Product, [](FileName) { throw 42; });
    std::u16string named;
    // The callback that returns normally: it records the name it was given, and "z" must be
    // missing from the expected entries.
    Norvik::Collectors::loadMappingLogged(u"z", MappingKind::Event,
                                          [&](FileName fileName) { named = fileName; });
    Norvik::Collectors::loadMappingLogged(u"w", MappingKind::Event, [](FileName) {
        throw Norvik::Xml::XmlParseFailure::memoryLimit(70000000);
    });
    Norvik::Collectors::loadMappingLogged(u"v", MappingKind::Product,
                                          [](FileName) { throw std::bad_alloc(); });
    // Four entries for five calls, in call order. The limit of 70000000 appears with its digits
    // grouped, as 70,000,000.
    const std::vector<LogEntry> expected = {
        {1, "Error loading 'C:\\m\\x_eecs.xml': " + Norvik::Text::toUtf8(exception.getMessage())},
        {1, "Error loading 'y_products.xml'"},
        {1, "Error loading 'w_events.xml': the file needs more memory than the parse's limit of "
            "70,000,000 bytes allows"},
        {1, "Error loading 'v_products.xml': not enough memory"},
    };
    EXPECT_EQ(named, u"z_events.xml");
    EXPECT_EQ(log.entries(), expected);
    // With an empty message the first entry would match without showing that any text of the
    // exception reached the log.
    EXPECT_FALSE(Norvik::Text::toUtf8(exception.getMessage()).empty());
}

} // namespace
