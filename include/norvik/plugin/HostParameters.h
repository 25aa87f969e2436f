#pragma once

// The parameters a host gives this project's plug-in through its root collector's setParameter,
// and the one the root hands its leaves. Installed as <norvik/plugin/HostParameters.h>; the
// plug-in and the tool take the names from here too. Names are compared as whole texts,
// case-sensitively, code unit by code unit.

#include "../collector/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Norvik {

/// A parameter's name, written once in ASCII and held in each character type that reads it: the
/// boundary's (`wide`, `ref`), UTF-16 for code that keeps its texts as std::u16string (`utf16`;
/// the same type as `wide` where the boundary's character is char16_t) and narrow for messages.
template <std::size_t N> class ParameterName {
public:
    constexpr explicit ParameterName(const char (&ascii)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            ascii_[i] = ascii[i];
            wide_[i] = static_cast<WideChar>(ascii[i]);
            utf16_[i] = static_cast<char16_t>(ascii[i]);
        }
    }

    constexpr std::string_view ascii() const { return {ascii_, N - 1}; }
    constexpr WideStringView wide() const { return {wide_, N - 1}; }
    constexpr std::u16string_view utf16() const { return {utf16_, N - 1}; }
    /// The name as setParameter takes it, zero-terminated; valid for the program's lifetime when
    /// the name is one of the constants below.
    constexpr StringRef ref() const { return {wide_, static_cast<std::int32_t>(N - 1)}; }

private:
    char ascii_[N] = {};
    WideChar wide_[N] = {};
    char16_t utf16_[N] = {};
};

namespace Parameters {

/// The model file's path. The root collector takes it itself and hands its leaves the path
/// without its extension (the text before the last '.'), as ModelBaseName.
inline constexpr ParameterName kModelNetFile{"ModelNetFile"};
/// The model's path without its extension; the mapping files' names start with it. A host may
/// give it directly, in place of ModelNetFile.
inline constexpr ParameterName kModelBaseName{"ModelBaseName"};
/// The product class, looked up in "<ModelBaseName>_products.xml" for WHAT_PRODUCT.
inline constexpr ParameterName kProductClass{"ProductClass"};
/// The event's source, with EventId the key of "<ModelBaseName>_events.xml" for WHAT_EVENT.
inline constexpr ParameterName kSourceId{"SourceId"};
/// The event's number as decimal text; part of the keys of WHAT_EVENT and WHAT_EEC.
inline constexpr ParameterName kEventId{"EventId"};
/// The event's data; the extended error code is the text after "EC=" up to the next comma, with
/// EventId the key of "<ModelBaseName>_eecs.xml" for WHAT_EEC.
inline constexpr ParameterName kEventData{"EventData"};

} // namespace Parameters
} // namespace Norvik
