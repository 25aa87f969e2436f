#pragma once

// What a host's case can mean other than it seems to, told from the mapping layer's own rules,
// for the tool's run and batch, whose answers come from the loaded plug-in alone.

#include "mapping/MappingFormat.h"

#include <string>
#include <vector>

namespace Tshost::Check {

/// The warning for an EventData value, or empty: "EC=" with no comma after the code gives the
/// empty code, as the plug-in is meant to read it, which is seldom what was meant.
std::string eventDataWarning(const std::u16string& name, const std::u16string& value);

/// The warnings about the mapping files of `modelFile`: that none of them exists while files the
/// model seems to mean do (`misnamedModelMessage`), one for each that is missing while a
/// look-alike is there (`misnamedFileMessage`), and one for each that is there but cannot be
/// read (a folder, a file without read permission, one at or over the plug-in's size limit).
/// Either way the plug-in answers only 0 for the question, silently.
std::vector<std::string> modelFileWarnings(const std::u16string& modelFile);

/// When none of the three mapping files of `modelFile` exists: what its folder holds instead
/// that a reader would take for them (files whose names differ only in case, mapping files of
/// other models), as one message without a "warning: " prefix; empty otherwise. The plug-in
/// opens the names it forms exactly, so such a model answers only state 0, silently.
std::string misnamedModelMessage(const std::u16string& modelFile);

/// When the mapping file `fileName` of `kind` is missing while another mapping file of its model
/// is there: the files beside it that were probably meant for it (a name that differs only in
/// case, a name within two edits of it, a table of this kind whose model has no other table
/// beside it) and what follows, as the rest of a message after "no such file, but "; empty
/// otherwise.
std::string misnamedFileMessage(const std::u16string& fileName, Norvik::Mapping::MappingKind kind);

} // namespace Tshost::Check
