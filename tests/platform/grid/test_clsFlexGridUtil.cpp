/*
 * Checks that a key list becomes the captions in grid row 0, with an empty caption for an unknown
 * key or when no lookup is set.
 */
#include "platform/grid/FlexGrid.h"
#include "platform/grid/clsFlexGridUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(clsFlexGridUtil, CaptionsFromLanguageKeys)
{
    FlexGrid g;
    g.setCols(3);
    clsFlexGridUtil::setLanguageLookup([](const QString& key) {
        return key == "LitPrice" ? QStringLiteral("Price") : key == "LitName" ? QStringLiteral("Name") : QString();
    });
    // The blanks around LitPrice must be trimmed first, as the lookup compares exactly.
    clsFlexGridUtil::SetFGColumnCaptionsLGS(g, "LitName; LitPrice ;Unknown");
    EXPECT_EQ(g.textMatrix(0, 0), "Name");
    EXPECT_EQ(g.textMatrix(0, 1), "Price");
    EXPECT_EQ(g.textMatrix(0, 2), "");
    clsFlexGridUtil::setLanguageLookup({});
    clsFlexGridUtil::SetFGColumnCaptionsLGS(g, "LitName", ",");
    EXPECT_EQ(g.textMatrix(0, 0), "");
}

} // namespace
