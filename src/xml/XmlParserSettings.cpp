#include "xml/XmlParserSettings.h"

#include <atomic>
#include <new>
#include <unordered_map>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace Norvik::Xml {
namespace {

// Memory one parse may hold at once: a base for the parser's own tables and buffers, and room in
// proportion to the input. Real files stay far below it (deep nesting, the costliest shape, holds
// about 90 bytes per input byte); entity expansion, which the expansion limit alone lets turn a
// 30 KB file into gigabytes, stops here.
constexpr std::size_t kParseMemoryBase = std::size_t{64} << 20;
constexpr std::size_t kParseMemoryPerInputByte = 128;

std::atomic<std::size_t> parseCount{0};

} // namespace

// What the parser holds during one parse on this thread, by address.
class XmlParseBudget {
public:
    explicit XmlParseBudget(std::size_t inputLength)
        : limit_(kParseMemoryBase + kParseMemoryPerInputByte * inputLength), previous_(current()) {
        current() = this;
    }
    ~XmlParseBudget() { current() = previous_; }
    XmlParseBudget(const XmlParseBudget&) = delete;
    XmlParseBudget& operator=(const XmlParseBudget&) = delete;

    /// The budget of the parse running on this thread, or null.
    static XmlParseBudget*& current() {
        thread_local XmlParseBudget* budget = nullptr;
        return budget;
    }
    /// Whether `size` more bytes stay within the limit; once one does not, `refused` says so.
    bool fits(std::size_t size) {
        if (size <= limit_ - live_)
            return true;
        refused_ = true;
        return false;
    }
    bool refused() const { return refused_; }
    std::size_t limit() const { return limit_; }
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
    bool refused_ = false;
    std::unordered_map<void*, std::size_t> held_;
    XmlParseBudget* previous_;
};

namespace {

// Every block comes from and goes back to the process-wide manager, so a document released long
// after its parse needs no budget.
class BudgetedMemoryManager final : public XERCES_CPP_NAMESPACE::MemoryManager {
public:
    XERCES_CPP_NAMESPACE::MemoryManager* getExceptionMemoryManager() override {
        return XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager;
    }
    void* allocate(XMLSize_t size) override {
        using namespace XERCES_CPP_NAMESPACE;
        XmlParseBudget* const budget = XmlParseBudget::current();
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
        if (XmlParseBudget* const budget = XmlParseBudget::current())
            budget->give(block);
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager->deallocate(block);
    }
};

} // namespace

XmlParserSettings::XmlParserSettings(XERCES_CPP_NAMESPACE::ErrorHandler& handler,
                                     std::size_t inputLength)
    : handler_(handler), refuser_(handler), budget_(std::make_unique<XmlParseBudget>(inputLength)) {
    security_.setEntityExpansionLimit(kXmlEntityExpansionLimit);
    parseCount.fetch_add(1, std::memory_order_relaxed);
}

XmlParserSettings::~XmlParserSettings() = default;

std::size_t XmlParserSettings::memoryLimit() const {
    return budget_->limit();
}

bool XmlParserSettings::memoryRefused() const {
    return budget_->refused();
}

void XmlParserSettings::applyTo(XERCES_CPP_NAMESPACE::XercesDOMParser& parser) {
    using XERCES_CPP_NAMESPACE::XercesDOMParser;
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setXMLEntityResolver(&refuser_);
    // Should the refuser ever answer no source, the parser must still not fetch on its own.
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security_);
    parser.setErrorHandler(&handler_);
    // Only the tree's elements and their text are read.
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
}

// Never destroyed, so that no document can outlive it, however late its last owner lets go.
XERCES_CPP_NAMESPACE::MemoryManager* XmlParserSettings::memoryManager() {
    alignas(BudgetedMemoryManager) static unsigned char storage[sizeof(BudgetedMemoryManager)];
    static BudgetedMemoryManager* const manager = ::new (storage) BudgetedMemoryManager();
    return manager;
}

std::size_t XmlParserSettings::parsesSetUp() {
    return parseCount.load(std::memory_order_relaxed);
}

} // namespace Norvik::Xml
