/*
 * Makes product mapping files as text, stores them on disk and reads them back through a plug-in's
 * composite. The answer elements go into productFile's body, and writeMappingFile puts the text
 * beside the model path that readOnce sets. The states are collected for the caller to judge,
 * while allParseLines checks captured output.
 */
#include "HostileFiles.h"

#include "ReliabilitySupport.h"
#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/ParseLines.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Hostile {

// The body goes in unescaped, so markup or broken XML reaches the parser exactly as given.
std::string productFile(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<product_evidence>\n" + body + "</product_evidence>\n";
}

std::string answer(const std::string& productClass, int state) {
    return "<answer product_class=\"" + productClass + "\" state=\"" + std::to_string(state) +
           "\"/>\n";
}

void writeMappingFile(const std::string& dir, const std::string& content) {
    std::ofstream file(std::filesystem::u8path(dir + "/m_products.xml"),
                       std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file)
        throw std::runtime_error("cannot write the mapping file");
}

Reading readOnce(const Tshost::Support::PluginLibrary& plugin, const std::string& dir,
                 const std::vector<Lookup>& lookups) {
    Reading reading;
    Norvik::EvidenceCollector* composite = plugin.load();
    // Without a composite the reading keeps 0 states and an empty found, which is then shorter
    // than lookups.
    if (composite == nullptr)
        return reading;
    Reliability::setParameter(*composite, u"ModelNetFile", Norvik::Text::toUtf16(dir + "/m.net"));
    Norvik::EvidenceCollector& products = *composite->getChild(0);
    reading.states = products.getStateCount();
    for (const Lookup& lookup : lookups) {
        // The class is set on the composite but the state is asked of its child 0; found[i]
        // answers lookups[i].
        Reliability::setParameter(*composite, u"ProductClass",
                                  Norvik::Text::toUtf16(lookup.productClass));
        reading.found.push_back(products.getState());
    }
    plugin.unload(composite);
    return reading;
}

bool allParseLines(const std::string& out) {
    for (const std::string& line : Tshost::Support::splitLines(out)) {
        if (!Tshost::Support::readParseLine(line))
            return false;
    }
    // A last line cut off before its newline fails; empty output passes.
    return out.empty() || out.back() == '\n';
}

} // namespace Hostile
