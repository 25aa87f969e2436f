#pragma once

// One check of one open document, as it stood at one version: the account of its text (for a
// mapping file) or the model's own findings (for a model file), the findings with their
// acceptance, and what the language features read from them. Made off the protocol's thread,
// then shared read-only.

#include "TextLines.h"
#include "check/MappingAccount.h"
#include "check/MappingCheck.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tshost::Lsp {

/// An open document's text at one version.
struct DocumentText {
    std::string uri;
    std::int64_t version = 0;
    std::string text;
};

/// What the server makes of a document, told from its file name as the plug-in forms the names.
enum class DocumentRole {
    Mapping, ///< NAME_products.xml, NAME_events.xml, NAME_eecs.xml
    Model,   ///< any other file that is not XML: a model file beside its mapping files
    Other,   ///< no file, or another XML file: nothing to check
};

struct DocumentAnalysis {
    std::string uri;
    std::int64_t version = 0;
    std::string path; ///< UTF-8; empty when the URI names no file
    DocumentRole role = DocumentRole::Other;
    std::string text;
    std::optional<TextLines> lines;        ///< over `text`: the analysis is never moved once made
    Check::MappingAccount account;         ///< for a mapping file
    std::vector<Check::Finding> findings;  ///< check's, accepted ones marked
    std::vector<std::size_t> entryOffsets; ///< the byte offset of each entry of the scan

    /// The byte offset of a position as check gives it (1-based, UTF-16 columns); 0 for line 0.
    std::size_t offsetOf(std::uint64_t line, std::uint64_t column) const;
    /// The entry of the scan whose start tag holds byte `offset`; -1 for none.
    std::int64_t entryAt(std::size_t offset) const;
};

/// The role of the file `path` (UTF-8).
DocumentRole roleOf(const std::string& path, Norvik::Mapping::MappingKind& kind);

/// Checks `document`. Needs the XML parser library initialised; writes nothing to standard
/// output.
std::shared_ptr<const DocumentAnalysis> analyseDocument(const DocumentText& document);

} // namespace Tshost::Lsp
