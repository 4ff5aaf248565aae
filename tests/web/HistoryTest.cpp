/*
 * Fills the back list and the page history one entry past their limits, 50 and 100, and checks
 * that the oldest entry is the one to go.
 */
#include "web/History.h"

#include <gtest/gtest.h>

using namespace web;

TEST(BackList, The51stEntryDropsTheOldest) {
    BackList back;
    for (int i = 1; i <= 51; ++i) back.PushBack("p" + std::to_string(i) + ".htm", i);
    ASSERT_EQ(back.size(), 50u);
    EXPECT_EQ(back[0].name, "p2.htm");
    const BackList::Item newest = back.pop();
    EXPECT_EQ(newest.name, "p51.htm");
    EXPECT_EQ(newest.position, 51);
    EXPECT_EQ(back.size(), 49u);
}

TEST(PageHistory, TitlesNewestFirstWithoutRepeats) {
    PageHistory h;
    EXPECT_TRUE(h.Add("", "untitled.htm"));
    EXPECT_EQ(h[0].text, "untitled.htm");
    EXPECT_TRUE(h.Add("Same", "a.htm"));
    EXPECT_FALSE(h.Add("Same", "b.htm")); // one entry for two pages of one title in a row
    // The empty title falls back to the name "Same", which equals the newest text, so nothing is
    // added.
    EXPECT_FALSE(h.Add("", "Same"));
    EXPECT_TRUE(h.Add("same", "c.htm")); // compared with case
    // Only the newest entry is compared: "same" now stands between the two, so this makes the
    // fourth.
    EXPECT_TRUE(h.Add("Same", "a.htm"));
    EXPECT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].name, "a.htm");
}

TEST(PageHistory, The101stVisitDropsTheOldest) {
    PageHistory h;
    for (int i = 1; i <= 101; ++i) h.Add("Page " + std::to_string(i), std::to_string(i));
    ASSERT_EQ(h.size(), 100u);
    EXPECT_EQ(h[0].text, "Page 101");
    EXPECT_EQ(h[99].text, "Page 2");
}
