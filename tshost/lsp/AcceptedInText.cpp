#include "AcceptedInText.h"

#include "check/AcceptedFindings.h"
#include "mapping/MappingFormat.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Tshost::Lsp {
namespace {

// A file that holds the editor's text while check's acceptance reads it, removed after.
class TextSnapshot {
public:
    explicit TextSnapshot(std::string_view text) {
        static std::atomic<unsigned> counter{0};
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        path_ = folder / ("tshost-lsp-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
                          "-" + std::to_string(++counter) + ".xml");
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        written_ = static_cast<bool>(out);
    }
    ~TextSnapshot() {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    TextSnapshot(const TextSnapshot&) = delete;
    TextSnapshot& operator=(const TextSnapshot&) = delete;

    bool written() const { return written_; }
    std::string name() const { return path_.u8string(); }

private:
    std::filesystem::path path_;
    bool written_ = false;
};

} // namespace

std::vector<Check::Finding> acceptedInText(const Check::MappingAccount& account,
                                           std::string_view text) {
    // Without an accept comment nothing is accepted, and no comment goes unused: the reading
    // of comments, whose cost grows with the findings times the file, is spared.
    if (text.find(kAcceptMark) == std::string_view::npos)
        return account.findings;
    const TextSnapshot snapshot(text);
    if (!snapshot.written())
        return account.findings; // nothing is taken as accepted that could not be read
    // check's report shape: one summary per kind, in the plug-in's order.
    Check::CheckReport report;
    for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        Check::FileSummary summary;
        if (kind == account.kind) {
            summary = account.summary;
            summary.file = snapshot.name();
        }
        report.files.push_back(summary);
    }
    for (Check::Finding finding : account.findings) {
        finding.file = snapshot.name();
        report.findings.push_back(std::move(finding));
    }
    Check::markAccepted(report, {}, "");
    for (Check::Finding& finding : report.findings)
        finding.file = account.summary.file;
    return std::move(report.findings);
}

} // namespace Tshost::Lsp
