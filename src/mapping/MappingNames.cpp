/*
 * Defines the element and attribute names once for the whole program, as full strings that can be
 * passed as `const std::u16string&` without building a temporary each time.
 */
#include "mapping/MappingNames.h"

namespace Norvik {

const std::u16string MappingNames::productRoot = u"product_evidence";
const std::u16string MappingNames::eventRoot = u"event_evidence";
const std::u16string MappingNames::eecRoot = u"eec_evidence";
const std::u16string MappingNames::answer = u"answer";
const std::u16string MappingNames::productClass = u"product_class";
const std::u16string MappingNames::sourceId = u"source_id";
const std::u16string MappingNames::eventId = u"event_id";
const std::u16string MappingNames::eec = u"eec";
const std::u16string MappingNames::state = u"state";

} // namespace Norvik
