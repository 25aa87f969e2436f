// A plug-in with the real one's shape (a composite over three leaves with the same question ids
// and parameters) whose leaves read no file and answer constant states. `tshost batch` with it
// costs what the tool itself costs: reading and writing the CSV and calling through the
// interface. That is the floor the batch benchmark compares the real plug-in with.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <string_view>

namespace {

// A null pointer or a length of zero or less becomes an empty view, so the cast below never sees a
// negative length.
std::u16string_view viewOf(const Norvik::StringRef& ref) {
    if (ref.chars == nullptr || ref.length <= 0)
        return {};
    return {ref.chars, static_cast<std::size_t>(ref.length)};
}

// Keeps references to its id and parameter names, not copies, so their characters must outlive the
// leaf, as the constant arrays below do.
class ConstantLeaf final : public Norvik::EvidenceCollector {
public:
    ConstantLeaf(const Norvik::StringRef& id, std::u16string_view first, std::u16string_view second)
        : id_(id), first_(first), second_(second) {}
    ~ConstantLeaf() override;

    Norvik::StringRef getId() override { return id_; }
    Norvik::StringRef getName() override { return id_; }
    bool providesEvidence() override { return true; }
    std::int32_t getStateCount() override { return 2; }
    // Must stay the state that the pass-through writes into each added column, "1", because the
    // batch benchmark compares the two outputs byte for byte.
    std::int32_t getState() override { return 1; }
    std::int32_t getChildCount() override { return 0; }
    Norvik::EvidenceCollector* getChild(std::int32_t /*index*/) override { return this; }
    // Answers by name alone and ignores the value: true for the model's base name and for the
    // leaf's own one or two parameters.
    bool setParameter(const Norvik::StringRef& name, const Norvik::StringRef& /*value*/) override {
        const std::u16string_view text = viewOf(name);
        return text == Norvik::Parameters::kModelBaseName.utf16() || text == first_ ||
               text == second_;
    }

private:
    Norvik::StringRef id_;
    std::u16string_view first_;
    std::u16string_view second_;
};

ConstantLeaf::~ConstantLeaf() = default;

constexpr char16_t kProduct[] = u"WHAT_PRODUCT";
constexpr char16_t kEvent[] = u"WHAT_EVENT";
constexpr char16_t kEec[] = u"WHAT_EEC";
constexpr char16_t kName[] = u"ConstantEvidenceCollector";

class ConstantComposite final : public Norvik::EvidenceCollector {
public:
    ~ConstantComposite() override;

    // The size in bytes over two counts the char16_t units, less one for the closing zero. For
    // kProduct that is 26 / 2 - 1 = 12, the length of "WHAT_PRODUCT".
    Norvik::StringRef getId() override { return {kName, sizeof kName / 2 - 1}; }
    Norvik::StringRef getName() override { return getId(); }
    bool providesEvidence() override { return false; }
    std::int32_t getStateCount() override { return 0; }
    std::int32_t getState() override { return 0; }
    std::int32_t getChildCount() override { return 3; }
    // The pointer leads into the composite's own array, so a caller must neither delete it nor use
    // it once the composite is gone.
    Norvik::EvidenceCollector* getChild(std::int32_t index) override {
        return index >= 0 && index < 3 ? &leaves_[index] : nullptr;
    }
    bool setParameter(const Norvik::StringRef& name, const Norvik::StringRef& value) override {
        bool taken = false;
        // The call stands before `|| taken` so that every leaf is offered the parameter; the other
        // way round, the first leaf to accept would cut off the rest. The event id needs this,
        // since both the event and the eec leaf take it.
        for (ConstantLeaf& leaf : leaves_)
            taken = leaf.setParameter(name, value) || taken;
        // No leaf takes the model's path, so the composite accepts it itself.
        return taken || viewOf(name) == Norvik::Parameters::kModelNetFile.utf16();
    }

private:
    // The product leaf has a single parameter and names it twice to fill both places.
    ConstantLeaf leaves_[3] = {
        {{kProduct, sizeof kProduct / 2 - 1},
         Norvik::Parameters::kProductClass.utf16(),
         Norvik::Parameters::kProductClass.utf16()},
        {{kEvent, sizeof kEvent / 2 - 1},
         Norvik::Parameters::kSourceId.utf16(),
         Norvik::Parameters::kEventId.utf16()},
        {{kEec, sizeof kEec / 2 - 1},
         Norvik::Parameters::kEventId.utf16(),
         Norvik::Parameters::kEventData.utf16()},
    };
};

ConstantComposite::~ConstantComposite() = default;

} // namespace

Norvik::EvidenceCollector* norvikLoadPlugin() {
    // An exception must not cross the plug-in's boundary into the host, so a failed construction
    // is answered as null.
    try {
        return new ConstantComposite();
    } catch (...) {
        return nullptr;
    }
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* collector) {
    // Frees in the same library that allocated, through the base class's virtual destructor; a
    // null pointer does nothing.
    delete collector;
}
