#include "mapping/MappingFormat.h"

namespace Norvik::Mapping {
namespace {

const MappingFormat kProductFormat{MappingKind::Product,
                                   u"_products.xml",
                                   u"product_evidence",
                                   u"answer",
                                   {u"product_class", {}},
                                   1,
                                   u"state",
                                   NORVIK_WIDE("WHAT_PRODUCT")};
const MappingFormat kEventFormat{MappingKind::Event,
                                 u"_events.xml",
                                 u"event_evidence",
                                 u"answer",
                                 {u"source_id", u"event_id"},
                                 2,
                                 u"state",
                                 NORVIK_WIDE("WHAT_EVENT")};
const MappingFormat kEecFormat{MappingKind::Eec, u"_eecs.xml",           u"eec_evidence",
                               u"answer",        {u"event_id", u"eec"},  2,
                               u"state",         NORVIK_WIDE("WHAT_EEC")};

} // namespace

const MappingFormat& mappingFormat(MappingKind kind) {
    switch (kind) {
    case MappingKind::Product:
        return kProductFormat;
    case MappingKind::Event:
        return kEventFormat;
    case MappingKind::Eec:
        break;
    }
    return kEecFormat;
}

} // namespace Norvik::Mapping
