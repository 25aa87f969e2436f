#pragma once

// What the hostile-file tests share: product mapping files and a host's reading of them.

#include "support/PluginLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Hostile {

/// A product mapping file around `body`.
std::string productFile(const std::string& body);
/// One answer element.
std::string answer(const std::string& productClass, int state);
/// Writes `content` as "<dir>/m_products.xml", the product file of model "<dir>/m.net".
void writeMappingFile(const std::string& dir, const std::string& content);

struct Lookup {
    std::string productClass;
    std::vector<std::int32_t> allowed; ///< the states the class may answer
};

struct Reading {
    std::int32_t states = 0;
    std::vector<std::int32_t> found; ///< one state per lookup
};

/// Reads model "<dir>/m.net" once, as a host does: a composite from `plugin`, the products
/// collector's state count, then its state for each lookup's class.
Reading readOnce(const Tshost::Support::PluginLibrary& plugin, const std::string& dir,
                 const std::vector<Lookup>& lookups);

/// Whether `out` is nothing but whole parse-error lines.
bool allParseLines(const std::string& out);

} // namespace Hostile
