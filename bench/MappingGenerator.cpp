#include "MappingGenerator.h"

#include "common/StringFunctions.h"

#include <array>
#include <cctype>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// splitmix64: the same sequence from every standard library, unlike std::uniform_int_distribution.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, bound).
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    /// True with probability `percent` / 100.
    bool percent(unsigned percent) { return below(100) < percent; }
    template <class T, std::size_t N> const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};

constexpr std::array<const char*, 12> kFamilies = {
    "Laserline", "Inkwell",      "Officeline", "Pagemaster", "Colorjet",  "Designline",
    "Scanline",  "Printstation", "Copyline",   "Photomax",   "Workgroup", "Labelwriter"};
constexpr std::array<const char*, 8> kTiers = {"",         " Pro",  " Enterprise", " Plus",
                                               " Managed", " Mini", " Go",         " Flow"};
constexpr std::array<const char*, 4> kKinds = {"", " MFP", " All-in-One", " Print & Scan"};
constexpr std::array<const char*, 8> kModelSuffixes = {"",  "dn", "dw", "fdw",
                                                       "n", "x",  "e",  " 36-in"};
constexpr std::array<const char*, 12> kDomains = {"Engine", "Scanner",   "Network", "Finisher",
                                                  "Tray",   "Formatter", "Power",   "Fax",
                                                  "Toner",  "Duplex",    "Stapler", "Panel"};
constexpr std::array<const char*, 16> kParts = {
    "Fuser", "Laser",     "Motor", "Sensor", "Feed",   "Controller", "Firmware", "Wireless",
    "Door",  "Cartridge", "Belt",  "Drum",   "Pickup", "Separator",  "Heater",   "Thermistor"};
constexpr char kHex[] = "0123456789ABCDEF";

std::string productClass(Random& random) {
    std::string text = random.pick(kFamilies);
    text += random.pick(kTiers);
    text += random.pick(kKinds);
    text += ' ';
    text += "MTXPEC"[random.below(6)];
    text += std::to_string(100 + random.below(99900));
    text += random.pick(kModelSuffixes);
    return text;
}

std::string sourceId(Random& random) {
    std::string text = random.pick(kDomains);
    text += '.';
    text += random.pick(kParts);
    if (random.percent(60)) {
        text += '.';
        text += random.pick(kParts);
    }
    text += ".Unit";
    text += std::to_string(random.below(400));
    return text;
}

std::string extendedErrorCode(Random& random) {
    std::string text;
    switch (random.below(3)) {
    case 0:
        for (int i = 0; i < 4; ++i)
            text += kHex[random.below(16)];
        break;
    case 1:
        text = "0x";
        for (int i = 0; i < 8; ++i)
            text += kHex[random.below(16)];
        break;
    default:
        text = "E" + std::to_string(100 + random.below(900)) + "-" +
               std::to_string(10 + random.below(90));
        break;
    }
    return text;
}

// The same text in another case, as two catalogue sources would spell it.
std::string caseTwin(const std::string& text, Random& random) {
    std::string twin = text;
    const bool upper = random.percent(50);
    for (char& c : twin)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return twin;
}

std::int32_t stateNumber(Random& random) {
    return static_cast<std::int32_t>(1 + random.below(250));
}

void appendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::string mappingSuffix(MappingKind kind) {
    return Norvik::Text::toUtf8(Norvik::Mapping::mappingFormat(kind).suffix);
}

const char* mappingName(MappingKind kind) {
    // In the order of MappingKind.
    static const char* const kNames[] = {"product", "event", "eec"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::vector<MappingRecord> generateRecords(MappingKind kind, std::size_t count,
                                           std::uint64_t seed) {
    Random random(seed ^ (static_cast<std::uint64_t>(kind) + 1) * 0x100000001B3ull);
    // Catalogues have many events per source and many codes per event.
    std::vector<std::string> sources;
    std::vector<std::int32_t> eventIds;
    if (kind == MappingKind::Event) {
        sources.resize(count / 40 + 10);
        for (std::string& source : sources)
            source = sourceId(random);
    }
    if (kind == MappingKind::Eec) {
        eventIds.resize(count / 20 + 10);
        for (std::int32_t& id : eventIds)
            id = static_cast<std::int32_t>(1000 + random.below(900000));
    }

    std::vector<MappingRecord> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        MappingRecord record;
        if (i > 0 && random.percent(2)) {
            record = records[random.below(i)];
        } else if (i > 0 && random.percent(1)) {
            record = records[random.below(i)];
            record.text = caseTwin(record.text, random);
        } else if (kind == MappingKind::Product) {
            record.text = productClass(random);
        } else if (kind == MappingKind::Event) {
            record.text = sources[random.below(sources.size())];
            record.eventId = static_cast<std::int32_t>(1000 + random.below(900000));
        } else {
            record.eventId = eventIds[random.below(eventIds.size())];
            record.text = extendedErrorCode(random);
        }
        record.state = stateNumber(random);
        records.push_back(std::move(record));
    }
    return records;
}

std::string renderMappingFile(MappingKind kind, const std::vector<MappingRecord>& records) {
    const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
    const std::string root = Norvik::Text::toUtf8(format.rootName);
    const std::string entry = "  <" + Norvik::Text::toUtf8(format.entryName) + ' ';
    std::string keys[2];
    for (std::size_t i = 0; i < format.keyCount; ++i)
        keys[i] = (i == 0 ? "" : " ") + Norvik::Text::toUtf8(format.keys[i].attribute) + "=\"";
    const std::string state = ' ' + Norvik::Text::toUtf8(format.stateAttribute) + "=\"";
    std::string out;
    out.reserve(records.size() * 72 + 256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!-- Generated from the ";
    out += mappingName(kind);
    out += " catalogue. Do not edit by hand. -->\n<";
    out += root;
    out += ">\n";
    for (const MappingRecord& record : records) {
        out += entry;
        for (std::size_t i = 0; i < format.keyCount; ++i) {
            out += keys[i];
            if (format.keys[i].number)
                out += std::to_string(record.eventId);
            else
                appendEscaped(out, record.text);
            out += '"';
        }
        out += state + std::to_string(record.state) + "\"/>\n";
    }
    out += "</";
    out += root;
    out += ">\n";
    return out;
}

} // namespace Bench
