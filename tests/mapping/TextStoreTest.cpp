// The store never moves a text it holds: views taken early stay valid while later texts fill
// new blocks, and when the store itself is moved.

#include "mapping/TextStore.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

TEST(TextStoreTest, ViewsStayValidAsTheStoreGrowsAndMoves) {
    // Empty texts, short ones filling several blocks, and one longer than a block.
    std::vector<std::u16string> texts = {u"", u"a", std::u16string(70000, u'x'), u""};
    for (int i = 0; i < 30000; ++i)
        texts.push_back(u"Engine.Fuser.Unit" +
                        std::u16string(static_cast<std::size_t>(i % 7), u'z') +
                        static_cast<char16_t>(u'0' + i % 10));
    texts.push_back(std::u16string(65536, u'y'));

    Norvik::Mapping::TextStore store;
    std::vector<std::u16string_view> views;
    for (const std::u16string& text : texts)
        views.push_back(store.add(text));

    const Norvik::Mapping::TextStore moved = std::move(store);
    ASSERT_EQ(views.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(views[i], texts[i]) << "text " << i;
        ASSERT_NE(views[i].data(), nullptr) << "text " << i;
    }
}

} // namespace
