// A plug-in whose collectors do not form a tree: the root has a leaf and a composite, and that
// composite answers the root again as its second child and itself as its third. It ends the
// process when it is asked for a child outside its count, so that a host which does so fails
// loudly.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr Norvik::WideChar kFirst[] = NORVIK_WIDE("FIRST");
constexpr Norvik::WideChar kSecond[] = NORVIK_WIDE("SECOND");
constexpr Norvik::WideChar kInner[] = NORVIK_WIDE("Inner");
constexpr Norvik::WideChar kRoot[] = NORVIK_WIDE("Root");

Norvik::StringRef refOf(const Norvik::WideChar* text, std::size_t size) {
    return {text, static_cast<std::int32_t>(size / sizeof(Norvik::WideChar) - 1)};
}

class Leaf final : public Norvik::EvidenceCollector {
public:
    explicit Leaf(Norvik::StringRef id) : id_(id) {}
    ~Leaf() override;

    Norvik::StringRef getId() override { return id_; }
    Norvik::StringRef getName() override { return id_; }
    bool providesEvidence() override { return true; }
    std::int32_t getStateCount() override { return 2; }
    std::int32_t getState() override { return 1; }
    std::int32_t getChildCount() override { return 0; }
    Norvik::EvidenceCollector* getChild(std::int32_t /*index*/) override { return this; }

private:
    Norvik::StringRef id_;
};

Leaf::~Leaf() = default;

// Asking for a child beyond those added is a host's mistake.
class Composite final : public Norvik::EvidenceCollector {
public:
    explicit Composite(Norvik::StringRef id) : id_(id) {}
    void setChildren(std::vector<Norvik::EvidenceCollector*> children) {
        children_ = std::move(children);
    }
    ~Composite() override;

    Norvik::StringRef getId() override { return id_; }
    Norvik::StringRef getName() override { return id_; }
    bool providesEvidence() override { return false; }
    std::int32_t getStateCount() override { return 0; }
    std::int32_t getState() override { return 0; }
    std::int32_t getChildCount() override { return static_cast<std::int32_t>(children_.size()); }
    Norvik::EvidenceCollector* getChild(std::int32_t index) override {
        if (index < 0 || index >= getChildCount())
            std::abort();
        return children_[static_cast<std::size_t>(index)];
    }
    bool setParameter(const Norvik::StringRef& /*name*/,
                      const Norvik::StringRef& /*value*/) override {
        return true;
    }

private:
    Norvik::StringRef id_;
    std::vector<Norvik::EvidenceCollector*> children_;
};

Composite::~Composite() = default;

struct Collectors {
    Leaf first{refOf(kFirst, sizeof kFirst)};
    Leaf second{refOf(kSecond, sizeof kSecond)};
    Composite root{refOf(kRoot, sizeof kRoot)};
    Composite inner{refOf(kInner, sizeof kInner)};
    Collectors() {
        root.setChildren({&first, &inner});
        inner.setChildren({&second, &root, &inner});
    }
};

Collectors* loaded = nullptr; // one instance at a time is all the tests need

} // namespace

Norvik::EvidenceCollector* norvikLoadPlugin() {
    try {
        loaded = new Collectors();
        return &loaded->root;
    } catch (...) {
        return nullptr;
    }
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* /*collector*/) {
    delete loaded;
    loaded = nullptr;
}
