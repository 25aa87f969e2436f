#include "collectors/LazyMapping.h"

#include "collectors/LeafLog.h"

namespace Norvik::Collectors {

template <Mapping::MappingKind Kind, class Held>
void LazyMapping<Kind, Held>::readOnce(const std::u16string& modelBaseName) noexcept {
    loaded_ = true;
    // Only `this` is captured, so the function object needs no memory of its own.
    loadMappingLogged(modelBaseName, Kind, [this](const std::u16string& fileName) {
        table_ = Held(Mapping::MappingKindTraits<Kind>::read(fileName));
    });
}

template class LazyMapping<Mapping::MappingKind::Product>;
template class LazyMapping<Mapping::MappingKind::Event>;
template class LazyMapping<Mapping::MappingKind::Eec>;

} // namespace Norvik::Collectors
