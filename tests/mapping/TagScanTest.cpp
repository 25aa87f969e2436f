#include "mapping/TagScan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The vector scan against its scalar twin: arrays shorter and longer than a block, starts inside
// a block and at its last tag, the tag in the first and the last place of a block, tags that
// differ from the wanted one in one bit only (high or low), and no tag at all.
TEST(TagScanTest, FindsWhatTheScalarScanFinds) {
    std::mt19937 random(7);
    const std::uint32_t wanted = 0x001A0061;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint32_t> tags(random() % 70);
        for (std::uint32_t& tag : tags) {
            switch (random() % 8) {
            case 0:
                tag = wanted;
                break;
            case 1:
                tag = wanted ^ (1u << (random() % 32));
                break;
            default:
                tag = 0x00200000u | (random() % 4);
                break;
            }
        }
        if (round % 3 == 0) // mostly misses, as most blocks of a walk are
            for (std::uint32_t& tag : tags)
                if (tag == wanted && random() % 4 != 0)
                    tag = 0;
        for (std::size_t at = 0; at <= tags.size(); ++at) {
            ASSERT_EQ(Norvik::Mapping::findTag(tags.data(), tags.size(), at, wanted),
                      Norvik::Mapping::findTagScalar(tags.data(), tags.size(), at, wanted))
                << "round " << round << ", from " << at << " of " << tags.size();
        }
    }
}

} // namespace
