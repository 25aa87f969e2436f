// The collectors' table of virtual operations as a host built by MSVC calls it, in the MSVC
// build: each operation read by its slot through the object's table pointer, as a C host reads
// it, and called as a plain function in the Microsoft x64 convention. `this` comes first; an
// instance method returns a class (StringRef) through a pointer that follows `this` and answers
// that pointer; slot 0 is the one destructor, the scalar deleting destructor, whose flags say
// whether it frees the object. Nothing here makes a C++ virtual call.

#include "norvik/collector/StringRef.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/PluginLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Ref = Norvik::StringRef;

// MSVC's order: the declaration order, with one slot for the destructor.
enum Slot : int {
    kScalarDeletingDestructor,
    kGetId,
    kGetName,
    kProvidesEvidence,
    kGetStateCount,
    kGetState,
    kGetChildCount,
    kGetChild,
    kGetDescription,
    kSetParameter,
};

using DeletingDestructor = void* (*)(void* self, unsigned flags);
using TextOperation = Ref* (*)(void* self, Ref* result);
using DescriptionOperation = Ref* (*)(void* self, Ref* result, std::int32_t value);
using FlagOperation = bool (*)(void* self);
using CountOperation = std::int32_t (*)(void* self);
using ChildOperation = void* (*)(void* self, std::int32_t index);
using ParameterOperation = bool (*)(void* self, const Ref* name, const Ref* value);

template <class Function> Function slot(void* object, Slot index) {
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Function>(table[index]);
}

// Calls a text operation and checks that it answers the result's address, as MSVC's convention
// has it.
std::string text(void* object, Slot index) {
    Ref result{nullptr, -1};
    const Ref* answered = slot<TextOperation>(object, index)(object, &result);
    EXPECT_EQ(answered, &result);
    return Norvik::Text::toUtf8(Norvik::Text::toText(result));
}

bool setParameter(void* object, const std::string& name, const std::string& value) {
    const Norvik::WideString n = Norvik::Text::toWide(Norvik::Text::toUtf16(name));
    // The value without a terminating zero: the operation reads `length` characters.
    const Norvik::WideString v = Norvik::Text::toWide(Norvik::Text::toUtf16(value + "#"));
    const Ref nameRef{n.data(), static_cast<std::int32_t>(n.size())};
    const Ref valueRef{v.data(), static_cast<std::int32_t>(v.size() - 1)};
    return slot<ParameterOperation>(object, kSetParameter)(object, &nameRef, &valueRef);
}

TEST(MsvcVtable, EveryOperationAnswersThroughItsSlot) {
    const TestSupport::TempDir dir;
    dir.write("m_products.xml", R"(<product_evidence>
  <answer product_class="ClassA" state="1"/>
  <answer product_class="ClassB" state="2"/>
</product_evidence>
)");
    dir.write("m_events.xml", R"(<event_evidence>
  <answer source_id="SRC" event_id="7" state="3"/>
</event_evidence>
)");
    dir.write("m_eecs.xml", R"(<eec_evidence>
  <answer event_id="7" eec="AB" state="1"/>
</eec_evidence>
)");
    const Tshost::Support::PluginLibrary library(PLUGIN_PATH);
    void* root = library.load();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(text(root, kGetId), "ProductEventEvidenceCollector");
    EXPECT_EQ(text(root, kGetName), "ProductEventEvidenceCollector");
    EXPECT_FALSE(slot<FlagOperation>(root, kProvidesEvidence)(root));
    EXPECT_EQ(slot<CountOperation>(root, kGetStateCount)(root), 0);
    EXPECT_EQ(slot<CountOperation>(root, kGetState)(root), 0);

    Ref description{nullptr, -1};
    EXPECT_EQ(slot<DescriptionOperation>(root, kGetDescription)(root, &description, 5),
              &description);
    ASSERT_NE(description.chars, nullptr);
    EXPECT_EQ(description.length, 0);
    EXPECT_EQ(description.chars[0], 0);

    EXPECT_TRUE(setParameter(root, "ModelNetFile", dir.file("m.net")));
    EXPECT_TRUE(setParameter(root, "ProductClass", "classb"));
    EXPECT_TRUE(setParameter(root, "SourceId", "SRC"));
    EXPECT_TRUE(setParameter(root, "EventId", "7"));
    EXPECT_TRUE(setParameter(root, "EventData", "EC=AB,"));
    EXPECT_FALSE(setParameter(root, "Operator", "me"));

    const struct {
        const char* id;
        const char* name;
        std::int32_t states;
        std::int32_t state;
    } leaves[] = {
        {"WHAT_PRODUCT", "ProductEvidenceCollector", 3, 2},
        {"WHAT_EVENT", "EventEvidenceCollector", 2, 3},
        {"WHAT_EEC", "EecEvidenceCollector", 2, 1},
    };
    ASSERT_EQ(slot<CountOperation>(root, kGetChildCount)(root), 3);
    for (std::int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(leaves[index].id);
        void* leaf = slot<ChildOperation>(root, kGetChild)(root, index);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(text(leaf, kGetId), leaves[index].id);
        EXPECT_EQ(text(leaf, kGetName), leaves[index].name);
        EXPECT_TRUE(slot<FlagOperation>(leaf, kProvidesEvidence)(leaf));
        EXPECT_EQ(slot<CountOperation>(leaf, kGetStateCount)(leaf), leaves[index].states);
        EXPECT_EQ(slot<CountOperation>(leaf, kGetState)(leaf), leaves[index].state);
        EXPECT_EQ(slot<CountOperation>(leaf, kGetChildCount)(leaf), 0);
        EXPECT_EQ(slot<ChildOperation>(leaf, kGetChild)(leaf, 0), leaf);
    }

    // What norvikUnloadPlugin's delete does: the deleting destructor with flag 1 (free the
    // object), which answers the object's address.
    EXPECT_EQ(slot<DeletingDestructor>(root, kScalarDeletingDestructor)(root, 1), root);
}

} // namespace
