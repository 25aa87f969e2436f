#include "mapping/MappingFormat.h"

#include "norvik/plugin/HostParameters.h"

namespace Norvik::Mapping {
namespace {

using Norvik::Parameters::kEventData;
using Norvik::Parameters::kEventId;
using Norvik::Parameters::kProductClass;
using Norvik::Parameters::kSourceId;

// In the order of MappingKind.
const MappingFormat kFormats[] = {
    {MappingKind::Product,
     u"_products.xml",
     u"product_evidence",
     u"answer",
     {{u"product_class", kProductClass.utf16(), false, false}, {}},
     1,
     u"state",
     NORVIK_WIDE("WHAT_PRODUCT"),
     u"Answer 0 is associated with a productclass, but 0 is reserved for no productclass!"},
    {MappingKind::Event,
     u"_events.xml",
     u"event_evidence",
     u"answer",
     {{u"source_id", kSourceId.utf16(), false, false},
      {u"event_id", kEventId.utf16(), true, false}},
     2,
     u"state",
     NORVIK_WIDE("WHAT_EVENT"),
     u"Answer 0 is associated with a sourceid/eventid pair, but 0 is reserved for no event!"},
    {MappingKind::Eec,
     u"_eecs.xml",
     u"eec_evidence",
     u"answer",
     {{u"event_id", kEventId.utf16(), true, false}, {u"eec", kEventData.utf16(), false, true}},
     2,
     u"state",
     NORVIK_WIDE("WHAT_EEC"),
     u"Answer 0 is associated with an eventid/eec pair, but 0 is reserved for no extended error "
     u"code!"},
};

} // namespace

const MappingFormat& mappingFormat(MappingKind kind) {
    // The enumerator's value is the row index, used unchecked: `Event` is 1 and gives the
    // `_events.xml` row. Reordering `MappingKind` or adding to it needs the same change in
    // `kFormats`.
    return kFormats[static_cast<std::size_t>(kind)];
}

} // namespace Norvik::Mapping
