#pragma once

#include "collectors/MappedQuestion.h"
#include "norvik/collector/EvidenceCollector.h"

/// Answers WHAT_EVENT: the state of the (`SourceId`, `EventId`) pair in the event mapping file
/// "<ModelBaseName>_events.xml", read once on first need. Its work is its kind's `MappedQuestion`.
class EventEvidenceCollector final : public Norvik::EvidenceCollector {
public:
    EventEvidenceCollector();
    ~EventEvidenceCollector() override;

    Norvik::StringRef getId() override;
    Norvik::StringRef getName() override;
    bool providesEvidence() override;
    std::int32_t getStateCount() override;
    std::int32_t getState() override;
    std::int32_t getChildCount() override;
    Norvik::EvidenceCollector* getChild(std::int32_t index) override;
    /// `takeParameter`, answering false when it throws.
    bool setParameter(const Norvik::StringRef& name, const Norvik::StringRef& value) override;

    /// Keeps the value of a parameter that this leaf takes and answers whether it took it; throws
    /// when the value cannot be copied, and the leaf then keeps what it held.
    bool takeParameter(const Norvik::StringRef& name, const Norvik::StringRef& value);

private:
    Norvik::Collectors::MappedQuestion<Norvik::Mapping::MappingKind::Event> question_;
};
