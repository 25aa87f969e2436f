#pragma once

#include "collectors/LazyMapping.h"
#include "mapping/MappingKindTraits.h"
#include "norvik/collector/StringRef.h"

#include <cstdint>
#include <string>

namespace Norvik::Collectors {

/// What a leaf does, written once for the three kinds from the kind's description: its
/// MappingFormat (the parameters it takes, its question, its warning) and its traits (the key, the
/// table as it is asked and the answer rule). It holds the model's base name, the last value taken
/// for each of the key's fields, and the table of `Kind`, read on first need. A leaf holds one and
/// answers through it.
template <Mapping::MappingKind Kind> class MappedQuestion {
    using Traits = Mapping::MappingKindTraits<Kind>;

public:
    /// The question's id, "WHAT_PRODUCT": a library constant.
    StringRef id() const noexcept;
    /// Reads the table if it was not read yet; answers true.
    bool providesEvidence() noexcept;
    /// Reads the table if it was not read yet; answers its number of entries plus 1 (state 0).
    std::int32_t stateCount() noexcept;
    /// The answer of the kind's rule for the values held, from the table as it stands (empty
    /// before the first reading), with one level-2 warning for each answer-0 entry the rule meets;
    /// 0 when an allocation fails.
    std::int32_t state() noexcept;
    /// `take`, answering false when it throws.
    bool setParameter(const StringRef& name, const StringRef& value) noexcept;
    /// Keeps the value of ModelBaseName or of a key field's parameter, of EventData only the code
    /// it holds, and answers whether it took it; throws when the value cannot be copied, and then
    /// keeps what it held.
    bool take(const StringRef& name, const StringRef& value);

private:
    std::u16string modelBaseName_;
    /// In the order of the format's key fields.
    std::u16string values_[Mapping::kKeyFieldCount<Traits>];
    LazyMapping<Kind> table_;
};

extern template class MappedQuestion<Mapping::MappingKind::Product>;
extern template class MappedQuestion<Mapping::MappingKind::Event>;
extern template class MappedQuestion<Mapping::MappingKind::Eec>;

} // namespace Norvik::Collectors
