/*
 * Checks how a stored version pair is upgraded, and how the global identity pointer and the
 * application singleton follow the lifetimes of the objects that register with them. The lifetime
 * tests expect both globals to be null on entry and leave them null again.
 */
#include "foundation/KivApp.h"
#include "foundation/KivAppInfo.h"

#include <gtest/gtest.h>

// The main version outranks the sub-version: 110 with sub 0 replaces 109 with sub 9, at level 3.
TEST(KivAppInfo, CheckVersionReplacesOnlyAnOlderStoredPair) {
    struct Case {
        int32_t running, runningSub, stored, storedSub;
        bool replaced;
        int32_t level;
    } cases[] = {
        {101, 3, 100, 0, true, 2},  // a version step within the tens
        {100, 5, 100, 0, true, 1},  // only the sub-version moved
        {110, 0, 109, 9, true, 3},  // the tens differ
        {200, 0, 199, 0, true, 4},  // the hundreds differ
        {100, 0, 101, 0, false, 0}, // stored is newer
        {100, 0, 100, 0, false, 0}, // same
        {100, 0, 0, 0, true, 4},    // first run: zeroed settings
    };
    for (const Case& c : cases) {
        cKiv_AppInfo info("Wimblecraw", "Wbc", c.running, c.runningSub);
        int32_t v = c.stored, s = c.storedSub;
        info.CheckVersion(&v, &s);
        EXPECT_EQ(v, c.replaced ? c.running : c.stored) << c.running << " over " << c.stored;
        EXPECT_EQ(s, c.replaced ? c.runningSub : c.storedSub) << c.running << " over " << c.stored;
        EXPECT_EQ(info.upgradeLevel, c.level) << c.running << " over " << c.stored;
    }
}

TEST(KivAppInfo, LastConstructedIsTheGlobalIdentity) {
    EXPECT_EQ(gKiv_AppInfo, nullptr);
    {
        cKiv_AppInfo first("A", "a", 100, 0);
        EXPECT_EQ(first.kind, 1);
        first.SetKind(2);
        EXPECT_EQ(first.kind, 2);
        auto* second = new cKiv_AppInfo("B", "b", 101, 0);
        EXPECT_EQ(gKiv_AppInfo, second);
        delete second;
        // The pointer does not fall back to first, which is still alive here.
        EXPECT_EQ(gKiv_AppInfo, nullptr);
    }
    EXPECT_EQ(gKiv_AppInfo, nullptr);
}

TEST(KivApp, AppRegistersWithTheApplicationSingleton) {
    using namespace kivlane::app;
    EXPECT_EQ(Application::Instance(), nullptr);
    {
        App app;
        Application* a = Application::Instance();
        // Stops the test on null, since the next check dereferences the pointer.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->delegate, &app);
        app.ReleaseResources();
        OperationBeginHook();
        OperationEndHook();
    }
    ASSERT_NE(Application::Instance(), nullptr);
    // The singleton outlives the App, so its delegate must be cleared or it would dangle.
    EXPECT_EQ(Application::Instance()->delegate, nullptr);
    {
        App again; // the existing singleton is reused
        EXPECT_EQ(Application::Instance()->delegate, &again);
    }
    // Destroying an App leaves the singleton in place; without this delete, the null check at the
    // top would fail if the test ran again in the same process.
    delete Application::Instance();
    EXPECT_EQ(Application::Instance(), nullptr);
}
