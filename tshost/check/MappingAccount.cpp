#include "MappingAccount.h"

#include "CheckText.h"
#include "MappingRules.h"
#include "ScanObserver.h"
#include "common/Prefetch.h"
#include "common/StringFunctions.h"
#include "support/SystemFiles.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

FileAccess unreadable(std::string why) {
    return {FileStatus::Unreadable, std::move(why)};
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
        return {FileStatus::Missing, {}};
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
    return {FileStatus::Read, {}};
}

// Sets each entry of the scan against the plug-in's table: the first of its key, or dropped in
// favour of an earlier one. Each entry of the table names the one of the file it came from, so the
// winners take one pass over the table; only the others, the duplicates, are looked up.
template <class Traits> void settleEntries(MappingAccount& account) {
    const typename Traits::Table& table = tableOf<Traits>(account);
    const ScanResult& scan = account.scan;
    const std::size_t entryCount = account.noDocument() ? 0 : scan.entries.size();
    account.standing.assign(scan.entries.size(), EntryStanding{});
    std::vector<char> won(entryCount, 0);
    for (const auto& kept : table) {
        if (kept.filePosition < entryCount)
            won[kept.filePosition] = 1;
    }
    for (std::size_t i = 0; i < entryCount; ++i) {
        if (won[i] != 0)
            continue;
        const ScannedEntry& entry = scan.entries[i];
        const auto* found = table.find(Traits::key(entry.text, entry.number));
        if (found != nullptr && found->filePosition < i)
            account.standing[i] = {EntryFate::Duplicate, found->filePosition, found->value};
    }
}

// Texts equal but for ASCII case hash alike.
std::size_t foldedHash(std::u16string_view key) {
    std::size_t hash = 14695981039346656037ull;
    for (const char16_t c : key)
        hash = (hash ^ Norvik::Text::asciiLower(c)) * 1099511628211ull;
    return hash;
}

// Under a rule that ignores ASCII case, as the product walk does, a text key that equals an
// earlier one in table order ignoring case is never answered: the walk stops at the earlier one.
// The first of each folded key is found in an open table of places in table order (a million of
// them go in faster than into a hash set).
template <class Table> void settleCaseTwins(const Table& table, MappingAccount& account) {
    using Entry = typename Table::Entry;
    std::size_t slots = 16;
    while (slots < 2 * table.size())
        slots *= 2;
    const std::size_t mask = slots - 1;
    // A slot's hash beside its entry: one cache line to read a slot, not two.
    struct Slot {
        std::size_t hash = 0;
        const Entry* first = nullptr;
    };
    std::vector<Slot> firsts(slots);
    // The keys' texts and the slots are met in no order, so each costs a miss: asked for a few
    // entries ahead, each is on its way while the entries before it are hashed and placed.
    constexpr std::size_t kAhead = 16;
    std::vector<std::size_t> hashes(table.size());
    const auto entries = table.begin();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i + kAhead < table.size())
            Norvik::Memory::prefetch(entries[static_cast<std::ptrdiff_t>(i + kAhead)].key.data());
        hashes[i] = foldedHash(entries[static_cast<std::ptrdiff_t>(i)].key);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i + kAhead < table.size())
            Norvik::Memory::prefetch(&firsts[hashes[i + kAhead] & mask]);
        const Entry& entry = entries[static_cast<std::ptrdiff_t>(i)];
        const std::size_t hash = hashes[i];
        std::size_t slot = hash & mask;
        while (firsts[slot].first != nullptr &&
               (firsts[slot].hash != hash ||
                !Norvik::Text::equalsNoCase(firsts[slot].first->key, entry.key)))
            slot = (slot + 1) & mask;
        if (firsts[slot].first == nullptr) {
            firsts[slot] = {hash, &entry};
            continue;
        }
        const Entry& winner = *firsts[slot].first;
        if (entry.filePosition < account.standing.size() &&
            winner.filePosition < account.standing.size())
            account.standing[entry.filePosition] = {EntryFate::CaseTwin, winner.filePosition,
                                                    winner.value};
    }
}

} // namespace

FileAccess fileAccessOf(const std::u16string& fileName) {
    Norvik::Xml::ReadOnlyFile file;
    return openFile(fileName, file);
}

std::uint64_t MappingAccount::lineOf(std::uint32_t filePosition) const {
    return filePosition < scan.entries.size() ? scan.entries[filePosition].position.line : 0;
}

std::size_t MappingAccount::tableSize() const {
    return std::visit([](const auto& table) { return table.size(); }, search);
}

bool MappingAccount::stateOutOfRange(std::int64_t state) const {
    return state < 0 || state > static_cast<std::int64_t>(tableSize());
}

namespace {

// The account of a file of `Traits`' kind met as `access`, whose content, when it was read, is
// `bytes`.
template <class Traits>
MappingAccount accountOfRead(const std::u16string& fileName, FileAccess access,
                             Norvik::Xml::XmlFileBytes bytes) {
    using Search = typename Traits::Search;
    const MappingRules& rules = rulesOf(Traits::kKind);
    MappingAccount account;
    account.kind = Traits::kKind;
    account.search.template emplace<Search>();
    account.fileName = fileName;
    account.summary.file = Norvik::Text::toUtf8(fileName);
    account.summary.question = std::string(rules.question);

    account.summary.status = access.status;
    std::string_view content;
    if (access.status == FileStatus::Read) {
        const auto length = static_cast<std::int32_t>(bytes.size());
        Norvik::Xml::prepareXmlBytes(bytes.data(), length);
        content = std::string_view(bytes.data(), static_cast<std::size_t>(Norvik::Xml::parsedLength(
                                                     bytes.data(), length)));
        // One parse: the plug-in's parser builds the plug-in's document, and the checker watches
        // it for positions. The problems come to the watch, not as parse lines.
        ScanObserver watch(rules, content, account.scan);
        std::optional<Norvik::Xml::XmlDocument> document;
        try {
            document = Norvik::Xml::parsePreparedXml(bytes.data(), length, {false, &watch, false});
        } catch (const Norvik::Xml::XmlParseFailure& failure) {
            // The leaf logs this and keeps an empty table; check and explain say the same.
            account.pluginFailure = Norvik::Text::toUtf8(failure.reason());
        }
        watch.finish();
        if (document)
            account.search.template emplace<Search>(Traits::read(std::move(*document)));
        settleEntries<Traits>(account);
        if constexpr (Traits::kIgnoresAsciiCase)
            settleCaseTwins(tableOf<Traits>(account), account);
    }
    addFindings(account, access, content);
    return account;
}

// The same for a file of `kind`.
MappingAccount accountOfRead(MappingKind kind, const std::u16string& fileName, FileAccess access,
                             Norvik::Xml::XmlFileBytes bytes) {
    return Norvik::Mapping::withKindTraits(kind, [&](auto traits) {
        return accountOfRead<decltype(traits)>(fileName, std::move(access), std::move(bytes));
    });
}

} // namespace

MappingAccount accountOf(MappingKind kind, const std::u16string& fileName) {
    Norvik::Xml::ReadOnlyFile file;
    FileAccess access = openFile(fileName, file);
    Norvik::Xml::XmlFileBytes bytes;
    if (access.status == FileStatus::Read) {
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
    FileAccess access{FileStatus::Read, {}};
    if (bytes.empty())
        access = tooLong(content.size());
    return accountOfRead(kind, fileName, std::move(access), std::move(bytes));
}

} // namespace Tshost::Check
