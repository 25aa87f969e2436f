#include "xml/XmlLoader.h"

#include "common/StringFunctions.h"
#include "xml/CNorvikXercesErrorHandler.h"
#include "xml/ExternalEntityRefuser.h"
#include "xml/XmlFile.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include <sys/mman.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>

namespace Norvik {

namespace {

constexpr std::string_view kLpEnts = "%lp_ents;";
constexpr std::string_view kNbsp = "&nbsp;";
constexpr std::string_view kNbspReference = "&#160;";
static_assert(kNbsp.size() == kNbspReference.size(), "the edit keeps the buffer's length");

// Memory one parse may hold at once: a base for the parser's own tables and buffers, and room in
// proportion to the input. Real files stay far below it (deep nesting, the costliest shape, holds
// about 90 bytes per input byte); entity expansion, which the expansion limit alone lets turn a
// 30 KB file into gigabytes, stops here.
constexpr std::size_t kParseMemoryBase = std::size_t{64} << 20;
constexpr std::size_t kParseMemoryPerInputByte = 128;

// What the parser holds during one parse on this thread, by address.
class ParseBudget {
public:
    explicit ParseBudget(std::size_t inputLength)
        : limit_(kParseMemoryBase + kParseMemoryPerInputByte * inputLength), previous_(current()) {
        current() = this;
    }
    ~ParseBudget() { current() = previous_; }
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;

    /// The budget of the parse running on this thread, or null.
    static ParseBudget*& current() {
        thread_local ParseBudget* budget = nullptr;
        return budget;
    }
    bool fits(std::size_t size) const { return size <= limit_ - live_; }
    /// Records `size` bytes at `block`; false when even the record cannot be kept.
    bool take(void* block, std::size_t size) noexcept {
        try {
            held_.emplace(block, size);
        } catch (...) {
            return false;
        }
        live_ += size;
        return true;
    }
    void give(void* block) noexcept {
        const auto found = held_.find(block);
        if (found == held_.end())
            return; // taken before the parse began
        live_ -= found->second;
        held_.erase(found);
    }

private:
    std::size_t limit_;
    std::size_t live_ = 0;
    std::unordered_map<void*, std::size_t> held_;
    ParseBudget* previous_;
};

// The process-wide manager, with the parse's budget applied while a parse runs. A request beyond
// the budget fails the way the parser library reports exhausted memory, which ends the parse
// (parseXml then answers the empty document). Every block comes from and goes back to the
// process-wide manager, so a document released long after its parse needs no budget.
class BudgetedMemoryManager final : public XERCES_CPP_NAMESPACE::MemoryManager {
public:
    XERCES_CPP_NAMESPACE::MemoryManager* getExceptionMemoryManager() override {
        return XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager;
    }
    void* allocate(XMLSize_t size) override {
        using namespace XERCES_CPP_NAMESPACE;
        ParseBudget* const budget = ParseBudget::current();
        if (budget != nullptr && !budget->fits(size))
            throw OutOfMemoryException();
        void* const block = XMLPlatformUtils::fgMemoryManager->allocate(size);
        if (budget != nullptr && !budget->take(block, size)) {
            XMLPlatformUtils::fgMemoryManager->deallocate(block);
            throw OutOfMemoryException();
        }
        return block;
    }
    void deallocate(void* block) override {
        if (ParseBudget* const budget = ParseBudget::current())
            budget->give(block);
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager->deallocate(block);
    }
};

// The bytes of one file being parsed. A large buffer is mapped with its pages in place: read()
// would otherwise take a page fault for every 4 KiB it fills, which costs about as much as the
// copy itself.
class FileBytes {
public:
    explicit FileBytes(std::size_t size) : size_(size) {
        if (size_ < kMappedFrom) {
            bytes_ = new char[size_];
            return;
        }
        void* const mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        bytes_ = static_cast<char*>(mapped);
    }
    ~FileBytes() {
        if (size_ < kMappedFrom)
            delete[] bytes_;
        else
            ::munmap(bytes_, size_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    char* get() const { return bytes_; }

private:
    static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
    std::size_t size_;
    char* bytes_ = nullptr;
};

// Never destroyed, so that no document can outlive it, however late its last owner lets go.
XERCES_CPP_NAMESPACE::MemoryManager* budgetedMemory() {
    alignas(BudgetedMemoryManager) static unsigned char storage[sizeof(BudgetedMemoryManager)];
    static BudgetedMemoryManager* const manager = ::new (storage) BudgetedMemoryManager();
    return manager;
}

} // namespace
} // namespace Norvik

void Norvik::prepareXmlBytes(char* bytes, std::int32_t length) {
    if (bytes == nullptr || length <= 0 || bytes[length - 1] != '\0')
        return;
    // The edits see the buffer as a zero-terminated string, so a zero byte early on (UTF-16 text)
    // leaves the rest alone.
    char* const text = bytes;
    const std::string_view view(text, std::strlen(text));
    if (length > 9) {
        const std::size_t at = view.find(kLpEnts);
        if (at != std::string_view::npos)
            std::memset(text + at, ' ', kLpEnts.size());
    }
    if (length > 6) {
        for (std::size_t at = view.find(kNbsp); at != std::string_view::npos;
             at = view.find(kNbsp, at + kNbsp.size()))
            std::memcpy(text + at, kNbspReference.data(), kNbspReference.size());
    }
}

Norvik::XmlDocument Norvik::parseXml(char* bytes, std::int32_t length) {
    using namespace XERCES_CPP_NAMESPACE;
    if (bytes == nullptr || length <= 0)
        return {};
    prepareXmlBytes(bytes, length);

    MemoryManager* const memory = budgetedMemory();
    SecurityManager security;
    security.setEntityExpansionLimit(kXmlEntityExpansionLimit);
    // Declared so that they are destroyed refuser and handler first, then the input source, then
    // the parser.
    XercesDOMParser parser(nullptr, memory, nullptr);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes),
                             static_cast<XMLSize_t>(length), "fake-id", false, memory);
    CNorvikXercesErrorHandler handler;
    ExternalEntityRefuser refuser(handler);

    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
    parser.setLoadExternalDTD(false);
    parser.setXMLEntityResolver(&refuser);
    // Should the refuser ever answer no source, the parser must still not fetch on its own.
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&handler);

    XmlDocument document;
    try {
        const ParseBudget budget(static_cast<std::size_t>(length));
        parser.parse(source);
        document = XmlDocument(parser.adoptDocument());
    } catch (...) {
        return {};
    }
    if (document.empty() || document.get()->getDocumentElement() == nullptr)
        return {};
    return document;
}

Norvik::XmlDocument Norvik::readXmlFile(XmlFile& file) {
    const std::uint64_t length = file.length();
    if (length >= 0x7FFFFFFF)
        return {};
    const auto size = static_cast<std::size_t>(length);
    const FileBytes buffer(size + 1);
    // A file that shrinks while it is read is parsed as far as it was read.
    const std::size_t got = file.read(buffer.get(), size);
    buffer.get()[got] = '\0';
    return parseXml(buffer.get(), static_cast<std::int32_t>(got + 1));
}

Norvik::XmlDocument Norvik::loadXmlFile(const std::u16string& fileName) {
    try {
        XmlFile file;
        if (!file.open(toUtf8(fileName)))
            return {};
        return readXmlFile(file);
    } catch (...) {
        return {};
    }
}
