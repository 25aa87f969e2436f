#pragma once

#include "mapping/MappingKindTraits.h"

#include <string>

namespace Norvik::Collectors {

/// A leaf's mapping table, read on first need and kept: the first `load` reads the mapping file of
/// `Kind` beside the model with that kind's reader and keeps the table as `Held`, by default the
/// table as the kind's leaf asks it. It reads once,
/// whether the reading succeeds or not; an exception from forming the file's name or from the
/// reader is logged (see `loadMappingLogged`) and leaves the table empty: none leaves `load`. Each
/// leaf's `MappedQuestion` holds one.
template <Mapping::MappingKind Kind, class Held = typename Mapping::MappingKindTraits<Kind>::Search>
class LazyMapping {
public:
    /// The table, read on the first call from the file that `modelBaseName` names for `Kind`.
    const Held& load(const std::u16string& modelBaseName) noexcept {
        if (!loaded_)
            readOnce(modelBaseName);
        return table_;
    }
    /// The table as it stands, without reading: empty before the first `load`.
    const Held& get() const noexcept { return table_; }

private:
    void readOnce(const std::u16string& modelBaseName) noexcept;

    bool loaded_ = false;
    Held table_;
};

extern template class LazyMapping<Mapping::MappingKind::Product>;
extern template class LazyMapping<Mapping::MappingKind::Event>;
extern template class LazyMapping<Mapping::MappingKind::Eec>;

} // namespace Norvik::Collectors
