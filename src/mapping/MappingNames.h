#pragma once

#include <string>

namespace Norvik {

/// Element and attribute names of the three mapping files.
struct MappingNames {
    static const std::u16string productRoot;  ///< "product_evidence"
    static const std::u16string eventRoot;    ///< "event_evidence"
    static const std::u16string eecRoot;      ///< "eec_evidence"
    static const std::u16string answer;       ///< "answer"
    static const std::u16string productClass; ///< "product_class"
    static const std::u16string sourceId;     ///< "source_id"
    static const std::u16string eventId;      ///< "event_id"
    static const std::u16string eec;          ///< "eec"
    static const std::u16string state;        ///< "state"
};

} // namespace Norvik
