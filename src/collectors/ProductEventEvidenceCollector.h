#pragma once

#include "norvik/collector/EvidenceCollector.h"

#include <boost/ptr_container/ptr_vector.hpp>

/// The collector the host receives: it owns the three leaves (product, event, extended error
/// code), hands every parameter to all of them and turns `ModelNetFile` into `ModelBaseName`.
class ProductEventEvidenceCollector final : public Norvik::EvidenceCollector {
public:
    /// Creates the three leaves; throws when one cannot be created.
    ProductEventEvidenceCollector();
    ~ProductEventEvidenceCollector() override;

    Norvik::StringRef getId() override;
    Norvik::StringRef getName() override;
    bool providesEvidence() override;
    std::int32_t getStateCount() override;
    std::int32_t getState() override;
    std::int32_t getChildCount() override;
    /// The leaf at `index` (0 product, 1 event, 2 extended error code); null outside 0 to 2.
    Norvik::EvidenceCollector* getChild(std::int32_t index) override;
    /// Hands the parameter to every leaf, `ModelNetFile` as `ModelBaseName`; answers whether a
    /// leaf took it, false when one could not keep it.
    bool setParameter(const Norvik::StringRef& name, const Norvik::StringRef& value) override;

private:
    // Hands one parameter to all three leaves; answers whether one took it.
    bool handToLeaves(const Norvik::StringRef& name, const Norvik::StringRef& value);

    boost::ptr_vector<Norvik::EvidenceCollector> children;
};
