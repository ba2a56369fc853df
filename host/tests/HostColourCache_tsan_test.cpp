// The profile cache under threads: a conversion is built outside the cache's lock.
#include "host/HostColour.h"
#include "host/testing/HostColourFixtures.h"
#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {
std::atomic<int> gBuilds{0};
std::atomic<bool> gOthersDone{false};
} // namespace

// A conversion is built outside the cache's lock: while one is being built, other threads
// find the conversions made before, and a thread wanting the same one builds it too; the
// first stored is the one every thread then shares.
TEST(HostColourThreads, ConversionsAreBuiltWhileOtherThreadsFindTheirs) {
    using kivhost::ColourModel;
    using kivhost::ColourSource;
    using kivhost::FindColourTransform;
    ColourSource made, building;
    made.model = ColourModel::Grey, made.icc = KivFixture_Profile(KivFixtureProfile::Grey);
    building.icc = KivFixture_Profile(KivFixtureProfile::WideGamut, 6000); // seen by no other test
    const auto kept = FindColourTransform(made);
    ASSERT_TRUE(kept);
    gBuilds = 0, gOthersDone = false;
    kivhost::SetColourBuildHook([] {
        ++gBuilds;
        KivTest_WaitFor("the other threads done while a build runs",
                        [] { return gOthersDone.load(); });
    });
    std::shared_ptr<const kivhost::ColourTransform> built[2];
    std::thread first([&] { built[0] = FindColourTransform(building); });
    EXPECT_TRUE(KivTest_WaitFor("the first build", [] { return gBuilds == 1; }));
    EXPECT_EQ(FindColourTransform(made), kept);
    std::thread second([&] { built[1] = FindColourTransform(building); });
    EXPECT_TRUE(
        KivTest_WaitFor("a second build of the same description", [] { return gBuilds == 2; }));
    gOthersDone = true;
    first.join(), second.join();
    kivhost::SetColourBuildHook(nullptr);
    ASSERT_TRUE(built[0]);
    EXPECT_EQ(built[0], built[1]);
    EXPECT_EQ(FindColourTransform(building), built[0]);
}
