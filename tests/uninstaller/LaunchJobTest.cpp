/*
 * Checks how LaunchJob turns property-list bytes or files into its fields. Parsing runs once per
 * encoding, XML and binary, through the parameterised fixture. Each test builds a dictionary with
 * PlistDict, encodes it and reads it back through fromBytes or fromFile. It then checks which keys
 * win, which values count as Booleans, and which inputs yield no job at all.
 */
#include "apps/LaunchJob.h"

#include "common/PlistFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Each TEST_P below runs once per PlistFormat value given at the instantiation further down.
class LaunchJobFormats : public ::testing::TestWithParam<PlistFormat> {};

} // namespace

TEST_P(LaunchJobFormats, ReadsTheKeysWithTheirFallbacks) {
    const PlistFormat f = GetParam();
    PlistDict full;
    full.string("Label", "com.example.agent")
        .string("Program", "/usr/bin/example")
        .strings("ProgramArguments", {"/usr/bin/other", "--flag"})
        .strings("AssociatedBundleIdentifiers", {"com.example.app", "com.example.helper"})
        .boolean("RunAtLoad", true)
        .dictionary("KeepAlive", "SuccessfulExit", false)
        .boolean("Disabled", true)
        .string("Unrelated", "x");
    // Both "Program" and "ProgramArguments" are set here, so the path shows which of the two is
    // preferred.
    const auto job = LaunchJob::fromBytes(full.bytes(f));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->label, "com.example.agent");
    EXPECT_EQ(job->programPath, "/usr/bin/example"); // "Program" wins
    EXPECT_EQ(job->associatedBundleIDs, (std::vector<std::string>{"com.example.app", "com.example.helper"}));
    EXPECT_TRUE(job->runAtLoad);
    EXPECT_TRUE(job->keepAlive); // a dictionary of conditions
    EXPECT_TRUE(job->disabledInPlist);

    // Without "Program", the first element of "ProgramArguments" gives the path. A lone string
    // under "AssociatedBundleIdentifiers" reads as a one-element list.
    PlistDict fallback;
    fallback.string("label", "lower-case key")
        .strings("ProgramArguments", {"/usr/bin/other", "--flag"})
        .string("AssociatedBundleIdentifiers", "com.example.app")
        .boolean("KeepAlive", false)
        .string("RunAtLoad", "YES");
    const auto second = LaunchJob::fromBytes(fallback.bytes(f));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->label); // keys match with their case
    EXPECT_EQ(second->programPath, "/usr/bin/other");
    EXPECT_EQ(second->associatedBundleIDs, std::vector<std::string>{"com.example.app"});
    EXPECT_FALSE(second->keepAlive);
    EXPECT_FALSE(second->runAtLoad); // a string is no Boolean

    // An empty dictionary still parses, giving a default LaunchJob rather than no job.
    PlistDict empty;
    EXPECT_EQ(LaunchJob::fromBytes(empty.bytes(f)), LaunchJob{});
}

// An empty argument array gives no program path. So does an array mixing strings with other
// values, and such a mixed bundle-ID array gives no IDs at all.
TEST_P(LaunchJobFormats, ProgramArgumentsMustBeNonEmptyStrings) {
    PlistDict none;
    none.strings("ProgramArguments", {});
    EXPECT_FALSE(LaunchJob::fromBytes(none.bytes(GetParam()))->programPath);
    PlistDict mixed;
    mixed.mixedArray("ProgramArguments", "/usr/bin/x", 3).mixedArray("AssociatedBundleIdentifiers", "com.x", 1);
    const auto job = LaunchJob::fromBytes(mixed.bytes(GetParam()));
    EXPECT_FALSE(job->programPath);
    EXPECT_TRUE(job->associatedBundleIDs.empty());
}

// Integer 1 reads true and 0 reads false, while 2 reads false like a non-Boolean. Reals follow the
// same pattern: 1.0 is true, and 0.5 leaves the flag false.
TEST_P(LaunchJobFormats, NumbersZeroAndOneReadAsBooleans) {
    PlistDict numbers;
    numbers.integer("RunAtLoad", 1).integer("KeepAlive", 0).integer("Disabled", 2);
    const auto job = LaunchJob::fromBytes(numbers.bytes(GetParam()));
    EXPECT_TRUE(job->runAtLoad);
    EXPECT_FALSE(job->keepAlive);
    EXPECT_FALSE(job->disabledInPlist); // 2 is no Boolean
    PlistDict reals;
    reals.real("RunAtLoad", 1.0).real("Disabled", 0.5);
    const auto second = LaunchJob::fromBytes(reals.bytes(GetParam()));
    EXPECT_TRUE(second->runAtLoad);
    EXPECT_FALSE(second->disabledInPlist);
}

// The name generator gives the instances "xml" and "binary" suffixes in test names.
INSTANTIATE_TEST_SUITE_P(Formats, LaunchJobFormats, ::testing::Values(PlistFormat::xml, PlistFormat::binary),
                         [](const auto& info) { return info.param == PlistFormat::xml ? "xml" : "binary"; });

// Equal jobs from both encodings show the reader's result does not depend on the format.
TEST(LaunchJob, BinaryAndXmlGiveEqualJobs) {
    PlistDict dict;
    dict.string("Label", "a").strings("ProgramArguments", {"/bin/a"}).boolean("RunAtLoad", true);
    EXPECT_EQ(LaunchJob::fromBytes(dict.bytes(PlistFormat::xml)), LaunchJob::fromBytes(dict.bytes(PlistFormat::binary)));
}

// A top-level array, malformed text and empty input each yield no job.
TEST(LaunchJob, RefusesWhatIsNoDictionary) {
    EXPECT_FALSE(LaunchJob::fromBytes("<plist><array><string>a</string></array></plist>"));
    EXPECT_FALSE(LaunchJob::fromBytes("not a property list <"));
    EXPECT_FALSE(LaunchJob::fromBytes(""));
}

TEST(LaunchJob, FilesAreReadOnlyWhenRegularAndSmall) {
    TempFolder dir;
    PlistDict dict;
    dict.string("Label", "com.example.agent");
    dict.write(dir / "ok.plist", PlistFormat::binary);
    EXPECT_EQ(LaunchJob::fromFile(dir / "ok.plist")->label, "com.example.agent");

    // A FIFO named like a property list must not block the reader.
    ASSERT_EQ(mkfifo((dir / "x.plist").c_str(), 0644), 0);
    // The read runs on its own thread, so a reader stuck opening the FIFO shows up as a
    // five-second timeout.
    auto read = std::async(std::launch::async, [&] { return LaunchJob::fromFile(dir / "x.plist"); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(read.get());

    // One byte over maxPropertyListSize is refused, as is a path that does not exist.
    writeFile(dir / "big.plist", std::string(maxPropertyListSize + 1, ' '));
    EXPECT_FALSE(LaunchJob::fromFile(dir / "big.plist"));
    EXPECT_FALSE(LaunchJob::fromFile(dir / "missing.plist"));
}
