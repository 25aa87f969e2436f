/*
 * Reads one kind of mapping file into its search table, for the three kinds instantiated below.
 */
#include "collectors/LazyMapping.h"

#include "collectors/LeafLog.h"
#include "mapping/ModelFiles.h"

namespace Norvik::Collectors {

template <Mapping::MappingKind Kind, class Held>
void LazyMapping<Kind, Held>::readOnce(const std::u16string& modelBaseName) {
    // Set before the read, so it stays set even if reading fails.
    loaded_ = true;
    const std::u16string fileName = Mapping::mappingFileName(modelBaseName, Kind);
    loadMappingLogged(fileName,
                      [&] { table_ = Held(Mapping::MappingKindTraits<Kind>::read(fileName)); });
}

// The body of readOnce is visible only here, so a new pair needs its own line to link.
template class LazyMapping<Mapping::MappingKind::Product, Mapping::ProductWalk>;
template class LazyMapping<Mapping::MappingKind::Event, Mapping::EventSearch>;
template class LazyMapping<Mapping::MappingKind::Eec, Mapping::EecSearch>;

} // namespace Norvik::Collectors
