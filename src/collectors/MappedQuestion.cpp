/*
 * Turns the parameters of one leaf into its answer: `take` stores the model's base name and the
 * key values, the first `providesEvidence` or `stateCount` reads the mapping table for that base
 * name, and `state` applies the kind's rule to the table and the stored values. The order matters,
 * because the table is read once: a base name that arrives after the reading is stored but changes
 * nothing in the table.
 */
#include "collectors/MappedQuestion.h"

#include "collectors/AnswerOrFailure.h"
#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "norvik/plugin/HostParameters.h"

namespace Norvik::Collectors {
namespace {

constexpr WideStringView kModelBaseName = Parameters::kModelBaseName.wide();

} // namespace

template <Mapping::MappingKind Kind> StringRef MappedQuestion<Kind>::id() const noexcept {
    return Text::toStringRef(Mapping::mappingFormat(Kind).questionId);
}

template <Mapping::MappingKind Kind> bool MappedQuestion<Kind>::providesEvidence() noexcept {
    table_.load(modelBaseName_);
    return true;
}

template <Mapping::MappingKind Kind> std::int32_t MappedQuestion<Kind>::stateCount() noexcept {
    // A table of 3 entries gives 4 states; one that is empty or could not be read still gives 1.
    return static_cast<std::int32_t>(table_.load(modelBaseName_).size()) + 1;
}

template <Mapping::MappingKind Kind> std::int32_t MappedQuestion<Kind>::state() noexcept {
    return answerOrFailure(std::int32_t{0}, [&] {
        // The key's texts are views of the values held: the rule only reads them.
        const Mapping::FoundAnswer found =
            Traits::answer(table_.get(), Mapping::keyProbe<Traits>(values_));
        for (std::size_t i = 0; i < found.answerZeroMet; ++i)
            warnAnswerZero(Mapping::mappingFormat(Kind).answerZeroWarning);
        return found.state;
    });
}

template <Mapping::MappingKind Kind>
bool MappedQuestion<Kind>::setParameter(const StringRef& name, const StringRef& value) noexcept {
    return answerOrFailure(false, [&] { return take(name, value); });
}

template <Mapping::MappingKind Kind>
bool MappedQuestion<Kind>::take(const StringRef& name, const StringRef& value) {
    // The name is only compared, so it is compared where the host holds it; a value taken is
    // copied into the leaf's own text.
    const WideStringView asked = Text::viewOf(name);
    if (asked == kModelBaseName) {
        Text::assignText(modelBaseName_, value);
        return true;
    }
    const Mapping::MappingFormat& format = Mapping::mappingFormat(Kind);
    // `values_` runs parallel to `format.keys`, so `i` picks both the parameter and its slot. The
    // first match returns, and a later value for the same parameter replaces the earlier one.
    for (std::size_t i = 0; i < Mapping::kKeyFieldCount<Traits>; ++i) {
        const Mapping::KeyField& field = format.keys[i];
        if (!Text::sameUnits(asked, field.parameter))
            continue;
        if (field.cutsCode) {
            const WideStringView code = Mapping::cutEecOf(Text::viewOf(value)).code;
            values_[i].assign(code.begin(), code.end());
        } else {
            Text::assignText(values_[i], value);
        }
        return true;
    }
    return false;
}

// The member bodies live here, so these lines supply what the header's extern declarations
// promise; a new kind needs a line in both.
template class MappedQuestion<Mapping::MappingKind::Product>;
template class MappedQuestion<Mapping::MappingKind::Event>;
template class MappedQuestion<Mapping::MappingKind::Eec>;

} // namespace Norvik::Collectors
