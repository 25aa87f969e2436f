#include "MappingAccount.h"

#include "CheckText.h"
#include "common/StringFunctions.h"
#include "support/ParseLines.h"
#include "support/StdoutRedirect.h"
#include "support/SystemFiles.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

FileAccess unreadable(std::string why) {
    return {"unreadable", std::move(why)};
}

FileAccess tooLong(std::uint64_t length) {
    return unreadable("the file is " + std::to_string(length) +
                      " bytes long, at or over the plug-in's size limit of " +
                      std::to_string(Norvik::Xml::kXmlFileSizeLimit) + " bytes");
}

FileAccess readFailure(const std::system_error& exception) {
    return unreadable(std::string("cannot read the file (") + exception.code().message() + ")");
}

// Opens the file as the plug-in's XML layer does, explaining why it cannot.
FileAccess openFile(const std::u16string& fileName, Norvik::Xml::ReadOnlyFile& file) {
    const std::filesystem::path path = Support::systemPath(fileName);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return {"missing", {}};
    if (!error && status.type() != std::filesystem::file_type::regular)
        return unreadable("not a regular file");
    errno = 0;
    if (!file.open(fileName)) {
        std::string why = errno != 0 ? std::strerror(errno) : "cannot be opened";
        if (!why.empty())
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return unreadable("cannot open the file (" + why + ")");
    }
    // The plug-in's reader refuses such a file before it reads a byte.
    try {
        if (const std::uint64_t length = file.length(); length >= Norvik::Xml::kXmlFileSizeLimit)
            return tooLong(length);
    } catch (const std::system_error& exception) {
        return readFailure(exception);
    }
    return {"read", {}};
}

// The key of a scanned entry as the table stores one: views into the entry's text.
std::u16string_view storedKey(const ScannedEntry& entry, const std::u16string_view*) {
    return entry.text;
}

std::pair<std::u16string_view, std::int32_t>
storedKey(const ScannedEntry& entry, const std::pair<std::u16string_view, std::int32_t>*) {
    return {entry.text, entry.number};
}

std::pair<std::int32_t, std::u16string_view>
storedKey(const ScannedEntry& entry, const std::pair<std::int32_t, std::u16string_view>*) {
    return {entry.number, entry.text};
}

// Sets each entry of the scan against the plug-in's table: the first of its key, or dropped in
// favour of an earlier one; and whether both passes read the same entries. Each entry of the
// table names the one of the file it came from, so the winners take one pass over the table;
// only the others, the duplicates, are looked up.
template <class Traits> void settleEntries(MappingAccount& account) {
    using Table = typename Traits::Table;
    const Table& table = tableOf<Traits>(account);
    const ScanResult& scan = account.scan;
    const std::size_t entryCount = account.noDocument() ? 0 : scan.entries.size();
    account.standing.assign(scan.entries.size(), EntryStanding{});
    std::vector<char> won(entryCount, 0);
    for (const auto& kept : table) {
        const std::uint32_t at = kept.filePosition;
        if (at >= entryCount || won[at] != 0 ||
            storedKey(scan.entries[at], static_cast<const typename Table::Stored*>(nullptr)) !=
                kept.key ||
            scan.entries[at].state != kept.value) {
            account.agrees = false;
            continue;
        }
        won[at] = 1;
        ++account.winners;
    }
    for (std::size_t i = 0; i < entryCount; ++i) {
        if (won[i] != 0)
            continue;
        const ScannedEntry& entry = scan.entries[i];
        const auto* found = table.find(Traits::key(entry.text, entry.number));
        if (found == nullptr || found->filePosition >= i) {
            account.agrees = false;
            continue;
        }
        account.standing[i] = {EntryFate::Duplicate, found->filePosition, found->value};
    }
    if (account.winners != table.size())
        account.agrees = false;
}

// Product classes equal but for ASCII case hash alike and compare equal.
struct FoldedHash {
    std::size_t operator()(const Norvik::Mapping::ProductMap::Entry* entry) const {
        std::size_t hash = 14695981039346656037ull;
        for (const char16_t c : entry->key)
            hash = (hash ^ Norvik::Text::asciiLower(c)) * 1099511628211ull;
        return hash;
    }
};

struct FoldedEqual {
    bool operator()(const Norvik::Mapping::ProductMap::Entry* a,
                    const Norvik::Mapping::ProductMap::Entry* b) const {
        return Norvik::Text::equalsNoCase(a->key, b->key);
    }
};

// A product class that equals an earlier one in table order ignoring case is never answered:
// the product walk stops at the earlier one.
void settleCaseTwins(const Norvik::Mapping::ProductMap& table, MappingAccount& account) {
    std::unordered_set<const Norvik::Mapping::ProductMap::Entry*, FoldedHash, FoldedEqual> first;
    first.reserve(table.size());
    for (const auto& entry : table) {
        const auto [it, inserted] = first.insert(&entry);
        if (inserted)
            continue;
        const Norvik::Mapping::ProductMap::Entry& winner = **it;
        if (entry.filePosition >= account.standing.size() ||
            winner.filePosition >= account.standing.size())
            continue; // the passes disagree, which is reported on its own
        account.standing[entry.filePosition] = {EntryFate::CaseTwin, winner.filePosition,
                                                winner.value};
    }
}

// The checker's pass over prepared bytes on a thread of its own; joined before it goes, also when
// the reading beside it throws.
class ScanBeside {
public:
    ScanBeside(MappingKind kind, const Norvik::Xml::XmlFileBytes& bytes)
        : thread_([this, kind, &bytes] {
              try {
                  result_ = scanPreparedBytes(kind, bytes);
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    ScanBeside(const ScanBeside&) = delete;
    ScanBeside& operator=(const ScanBeside&) = delete;
    ~ScanBeside() {
        if (thread_.joinable())
            thread_.join();
    }

    /// The pass's result, once it is done; what it threw, thrown here.
    ScanResult result() {
        thread_.join();
        if (failure_)
            std::rethrow_exception(failure_);
        return std::move(result_);
    }

private:
    ScanResult result_;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once the members it fills are there
};

} // namespace

FileAccess fileAccessOf(const std::u16string& fileName) {
    Norvik::Xml::ReadOnlyFile file;
    return openFile(fileName, file);
}

std::uint64_t MappingAccount::lineOf(std::uint32_t filePosition) const {
    return filePosition < scan.entries.size() ? scan.entries[filePosition].position.line : 0;
}

std::size_t MappingAccount::tableSize() const {
    std::size_t size = 0;
    Norvik::Mapping::withKindTraits(
        kind, [&](auto traits) { size = tableOf<decltype(traits)>(*this).size(); });
    return size;
}

bool MappingAccount::stateOutOfRange(std::int64_t state) const {
    return state < 0 || state > static_cast<std::int64_t>(tableSize());
}

namespace {

// The account of a file met as `access`, whose content, when it was read, is `bytes`.
MappingAccount accountOfRead(MappingKind kind, const std::u16string& fileName, FileAccess access,
                             Norvik::Xml::XmlFileBytes bytes) {
    MappingAccount account;
    account.kind = kind;
    account.fileName = fileName;
    account.summary.file = Norvik::Text::toUtf8(fileName);
    account.summary.question = std::string(rulesOf(kind).question);

    account.summary.status = access.status;
    std::string_view content;
    if (access.status == "read") {
        // Prepared once: both parsers then read the same bytes, and the edits are not made twice.
        const auto length = static_cast<std::int32_t>(bytes.size());
        Norvik::Xml::prepareXmlBytes(bytes.data(), length);
        {
            // The checker's pass runs beside the plug-in's reader: it reads the same bytes, writes
            // nothing to standard output, and each parse keeps its own memory budget, so the
            // file costs about one reading instead of two.
            ScanBeside scan(kind, bytes);
            // The plug-in's parser prints its messages; the checker sets their positions against
            // its own pass's.
            Support::StdoutRedirect capture;
            std::optional<Norvik::Xml::XmlDocument> document;
            try {
                document = Norvik::Xml::parsePreparedXml(bytes.data(), length);
            } catch (const Norvik::Xml::XmlParseFailure& failure) {
                // The leaf logs this and keeps an empty table; check and explain say the same.
                account.pluginFailure = Norvik::Text::toUtf8(failure.reason());
            }
            if (document) {
                Norvik::Mapping::withKindTraits(kind, [&](auto traits) {
                    using Traits = decltype(traits);
                    if constexpr (Traits::kKind == MappingKind::Product)
                        account.products =
                            Norvik::Mapping::ProductWalk(Traits::read(std::move(*document)));
                    else if constexpr (Traits::kKind == MappingKind::Event)
                        account.events = Traits::read(std::move(*document));
                    else
                        account.eecs = Traits::read(std::move(*document));
                });
            }
            for (const Support::ParseLine& line : Support::readParseLines(capture.stop()))
                account.pluginMessages.push_back({line.line, line.column});
            account.scan = scan.result();
        }
        Norvik::Mapping::withKindTraits(
            kind, [&](auto traits) { settleEntries<decltype(traits)>(account); });
        if (kind == MappingKind::Product)
            settleCaseTwins(account.products.table(), account);
        content = std::string_view(bytes.data(), bytes.size() - 1);
    }
    addFindings(account, access, content);
    return account;
}

} // namespace

MappingAccount accountOf(MappingKind kind, const std::u16string& fileName) {
    Norvik::Xml::ReadOnlyFile file;
    FileAccess access = openFile(fileName, file);
    Norvik::Xml::XmlFileBytes bytes;
    if (access.status == "read") {
        try {
            bytes = Norvik::Xml::XmlFileBytes::read(file);
            if (bytes.empty()) // it grew to the limit since it was opened
                access = tooLong(file.length());
        } catch (const std::system_error& exception) {
            access = readFailure(exception);
        }
    }
    return accountOfRead(kind, fileName, std::move(access), std::move(bytes));
}

MappingAccount accountOfBytes(MappingKind kind, const std::u16string& fileName,
                              std::string_view content) {
    Norvik::Xml::XmlFileBytes bytes = Norvik::Xml::XmlFileBytes::copyOf(content);
    FileAccess access{"read", {}};
    if (bytes.empty())
        access = tooLong(content.size());
    return accountOfRead(kind, fileName, std::move(access), std::move(bytes));
}

} // namespace Tshost::Check
