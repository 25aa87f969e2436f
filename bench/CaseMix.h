#pragma once

// The cases that `tshost batch` and the per-case costs are measured with, in two mixes.

#include "DataSet.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Bench {

enum class CaseMix {
    /// Nine in ten product classes as the file spells them, one in ten in no entry; event data
    /// with one field on either side of the code.
    Catalogue,
    /// As a service desk's questions come: half the product classes in no entry (the product
    /// leaf walks its whole table), a third in another case than their entry, the rest as
    /// spelt; event data with several fields around the code.
    ServiceDesk,
};

/// "catalogue" or "service desk".
const char* caseMixName(CaseMix mix);

/// One case: the four parameters as the host gives them, UTF-8.
struct Case {
    std::string productClass;
    std::string sourceId;
    std::string eventId;
    std::string eventData;
};

/// `count` cases of `mix` over `model`'s files; half of them name the event of a known code,
/// half a known event. Seeded: the same cases on every run.
std::vector<Case> makeCases(const DataSet& model, std::size_t count, CaseMix mix);

/// The cases as `tshost batch` reads them, under the header
/// "ProductClass,SourceId,EventId,EventData".
std::string casesCsv(const std::vector<Case>& cases);

} // namespace Bench
