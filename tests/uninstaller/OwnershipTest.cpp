#include "uninstaller/Ownership.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

constexpr std::int64_t second = 1'000'000'000;
// 2026-06-01, a plausible time.
constexpr std::int64_t june = 1'780'272'000LL * second;

Birth at(std::int64_t nanoseconds, std::uint64_t device = 7) { return Birth{nanoseconds, device}; }

} // namespace

// Up to a minute before the app counts as made with it; more is older. Times of
// another file system, before 1990 or after now say nothing.
TEST(Ownership, AgesCompareOnlyPlausibleTimesOfOneFileSystem) {
    const std::int64_t now = june + 3600 * second;
    const Birth app = at(june);
    EXPECT_EQ(ageAgainstApp(at(june + second), app, now), Age::withOrAfterApp);
    EXPECT_EQ(ageAgainstApp(at(june - 4'000'000), app, now), Age::withOrAfterApp); // written just before
    EXPECT_EQ(ageAgainstApp(at(june - madeWithAppSlack), app, now), Age::withOrAfterApp);
    EXPECT_EQ(ageAgainstApp(at(june - madeWithAppSlack - 1), app, now), Age::olderThanApp);
    EXPECT_EQ(ageAgainstApp(at(june - 86400 * second), app, now), Age::olderThanApp);

    EXPECT_EQ(ageAgainstApp(std::nullopt, app, now), Age::unknown);
    EXPECT_EQ(ageAgainstApp(at(june), std::nullopt, now), Age::unknown);
    EXPECT_EQ(ageAgainstApp(at(june + second, 8), app, now), Age::unknown); // a medium's app
    // A medium's maker wrote 1980: nothing at home is "after" it.
    EXPECT_EQ(ageAgainstApp(at(june), at(315'532'800LL * second), now), Age::unknown);
    EXPECT_EQ(ageAgainstApp(at(june), at(earliestBirth - 1), now), Age::unknown);
    EXPECT_EQ(ageAgainstApp(at(june), at(earliestBirth), now), Age::withOrAfterApp);
    EXPECT_EQ(ageAgainstApp(at(earliestBirth - 1), app, now), Age::unknown);
    // In the future.
    EXPECT_EQ(ageAgainstApp(at(now), at(now + 1), now), Age::unknown);
    EXPECT_EQ(ageAgainstApp(at(now), at(now), now), Age::withOrAfterApp);
    EXPECT_EQ(ageAgainstApp(at(now + 1), app, now), Age::unknown);
    EXPECT_EQ(ageAgainstApp(at(now), app, now), Age::withOrAfterApp);
}

TEST(Ownership, AFilesBirthNamesItsFileSystem) {
    TempFolder dir;
    writeFile(dir / "a", "x");
    writeFile(dir / "b", "x");
    const auto a = birthOf(dir / "a");
    if (!a) GTEST_SKIP() << "this file system keeps no birth times";
    const auto b = birthOf(dir / "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(a->device, b->device);
    EXPECT_LE(a->nanoseconds, nowForBirths());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
    EXPECT_EQ(a->device, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_FALSE(birthOf(dir / "missing"));
}

// Each piece of evidence missing gives its own reason, the first missing in the
// order a user can act on; all of it present, none.
TEST(Ownership, TheFirstEvidenceMissingIsTheReason) {
    using Reason = Remnant::Reason;
    const OwnNameEvidence whole{false, true, false, true, true, Age::withOrAfterApp};
    EXPECT_EQ(ownNameReason(whole), Reason::none);
    OwnNameEvidence e = whole;
    e.age = Age::olderThanApp;
    EXPECT_EQ(ownNameReason(e), Reason::olderThanApp);
    e.age = Age::unknown;
    EXPECT_EQ(ownNameReason(e), Reason::ageUnknown);
    e.everythingRead = false;
    EXPECT_EQ(ownNameReason(e), Reason::notAllAppsRead);
    e.installed = false;
    EXPECT_EQ(ownNameReason(e), Reason::neverInstalled);
    e.declaredByAnother = true;
    EXPECT_EQ(ownNameReason(e), Reason::usedByAnotherProgram);
    e.namedByOwnEntry = false;
    EXPECT_EQ(ownNameReason(e), Reason::namedLikeApp);
    e.startsAnotherProgram = true;
    EXPECT_EQ(ownNameReason(e), Reason::startsAnotherProgram);

    // Installed: in a place users keep apps, not merely beside or above one.
    EXPECT_TRUE(liesInAppPlace("/home/u/Applications/Foo.AppImage", {"/home/u/Applications"}));
    EXPECT_TRUE(liesInAppPlace("/home/u/opt/foo/bin/foo", {"/home/u/bin", "/home/u/opt"}));
    EXPECT_FALSE(liesInAppPlace("/home/u/Applications", {"/home/u/Applications"}));
    EXPECT_FALSE(liesInAppPlace("/home/u/ApplicationsOld/Foo.AppImage", {"/home/u/Applications"}));
    EXPECT_FALSE(liesInAppPlace("/home/u/Downloads/Foo.AppImage", {"/home/u/Applications"}));
}
