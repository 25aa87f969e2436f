#pragma once

#include "StringRef.h"

#include <cstdint>

namespace Norvik {

/// The interface through which the host talks to every collector.
///
/// The host calls these operations by their slot in the table of virtual functions, so their
/// order, signatures and the absence of data fields are part of the binary contract.
class EvidenceCollector {
public:
    /// Destroys what the collector owns; the host never calls it directly.
    virtual ~EvidenceCollector();
    /// The id of the question this collector answers, or the class name of a composite.
    virtual StringRef getId() = 0;
    /// The class name of the collector.
    virtual StringRef getName() = 0;
    /// Whether the collector itself gives a state.
    virtual bool providesEvidence() = 0;
    /// The number of states of the question, state 0 included; 0 for a composite.
    virtual std::int32_t getStateCount() = 0;
    /// The state for the parameters given so far; 0 for none.
    virtual std::int32_t getState() = 0;
    /// The number of children; 0 for a leaf.
    virtual std::int32_t getChildCount() = 0;
    /// The child at `index`, owned by this collector.
    virtual EvidenceCollector* getChild(std::int32_t index) = 0;
    /// The empty text, whatever `value` is.
    virtual StringRef getDescription(std::int32_t value);
    /// Gives the collector one named parameter; answers whether it took it. The base takes none.
    virtual bool setParameter(const StringRef& name, const StringRef& value);
};

} // namespace Norvik
