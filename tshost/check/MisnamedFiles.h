#pragma once

// Mapping files that are missing while names beside them were probably meant for them: told by
// check, and by run and batch before a case is run, since the plug-in opens the names it forms
// exactly and then answers only state 0, silently.

#include "mapping/MappingFormat.h"

#include <string>

namespace Tshost::Check {

/// When none of the three mapping files of `modelFile` exists: what its folder holds instead
/// that a reader would take for them (files whose names differ only in case, mapping files of
/// other models), as one message without a "warning: " prefix; empty otherwise.
std::string misnamedModelMessage(const std::u16string& modelFile);

/// When the mapping file `fileName` of `kind` is missing while another mapping file of its model
/// is there: the files beside it that were probably meant for it (a name that differs only in
/// case, a name within two edits of it, a table of this kind whose model has no other table
/// beside it) and what follows, as the rest of a message after "no such file, but "; empty
/// otherwise.
std::string misnamedFileMessage(const std::u16string& fileName, Norvik::Mapping::MappingKind kind);

} // namespace Tshost::Check
