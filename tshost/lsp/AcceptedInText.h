#pragma once

// Which of an account's findings the text itself accepts, through the "tshost: accept KIND"
// comments that check honours: check's own reading of them, applied to the editor's text.

#include "check/MappingAccount.h"

#include <string_view>
#include <vector>

namespace Tshost::Lsp {

/// What an accept comment says before the kinds it accepts, as check reads it.
constexpr std::string_view kAcceptMark = "tshost: accept";

/// The findings of `account`, whose file holds `text`, with `key` and `acceptedBy` set as check
/// sets them (no baseline: an editor shows what the file says).
std::vector<Check::Finding> acceptedInText(const Check::MappingAccount& account,
                                           std::string_view text);

} // namespace Tshost::Lsp
