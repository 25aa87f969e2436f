#pragma once

#include "support/JsonWriter.h"

namespace Tshost::Support {

/// The tool's version, "MAJOR.MINOR.PATCH".
const char* toolVersion();

/// Writes the first two members of a command's JSON document: "toolVersion" and "shapeVersion",
/// the version of that command's document shape (see the README for what a new one may change).
void writeVersions(JsonWriter& json, int shapeVersion);

} // namespace Tshost::Support
