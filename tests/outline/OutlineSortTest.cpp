// The outline's orderings: keys and descriptors, tie-breaks, stored-order shortcuts,
// dates that are not numbers, and the language's name order, numbers by value also in
// C, C.UTF-8 and POSIX, whose collator compares plainly (each tried in a fresh copy of
// this program, so that no other test sees the locale).

#include "OutlineTestTree.h"
#include "outline/CanonicalNames.h"
#include "outline/LocaleNameCollation.h"
#include "outline/OutlineFolderOrders.h"
#include "outline/OutlineSort.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace plenwick::test {
namespace {

const PlainCollation plain;

TEST(OutlineSortTest, DescriptorsMapToOrderings) {
    EXPECT_EQ(OutlineSort::fromSortDescriptor(std::nullopt), (OutlineSort{OutlineSortKey::size, false}));
    EXPECT_EQ(OutlineSort::fromSortDescriptor(OutlineSortDescriptor{"share", true}), (OutlineSort{OutlineSortKey::size, true}));
    EXPECT_EQ(OutlineSort::fromSortDescriptor(OutlineSortDescriptor{"name", true}), (OutlineSort{OutlineSortKey::name, true}));
    EXPECT_EQ(OutlineSort::fromSortDescriptor(OutlineSortDescriptor{"modified", false}),
              (OutlineSort{OutlineSortKey::modified, false}));
    // Anything else, even with ascending asked for, is the default.
    EXPECT_EQ(OutlineSort::fromSortDescriptor(OutlineSortDescriptor{"Size", true}), OutlineSort{});
    EXPECT_EQ(OutlineSort::fromSortDescriptor(OutlineSortDescriptor{"", true}), OutlineSort{});
    for (OutlineSortKey key : allOutlineSortKeys) EXPECT_EQ(outlineSortKeyFromRaw(rawValue(key)), key);
    EXPECT_FALSE(outlineSortKeyFromRaw("share"));
}

TEST(OutlineSortTest, TiesGoLargerFirstThenNamesAToZInBothDirections) {
    // Same item count and date: larger first, then by name, whatever the direction.
    NodeRef folder = dir("f", {file("b", 10, 5), file("a", 10, 5), file("c", 20, 5), file("d", 1, 9)});
    for (bool ascending : {true, false}) {
        const OutlineSort byItems{OutlineSortKey::items, ascending};
        EXPECT_EQ(namesOf(byItems.sortedChildren(*folder, plain)), (std::vector<std::string>{"c", "a", "b", "d"}));
        const OutlineSort byDate{OutlineSortKey::modified, ascending};
        EXPECT_EQ(namesOf(byDate.sortedChildren(*folder, plain)),
                  ascending ? (std::vector<std::string>{"c", "a", "b", "d"}) : (std::vector<std::string>{"d", "c", "a", "b"}));
    }
    // By name: equal names go larger first; equal names of equal size keep their order.
    std::vector<NodeRef> nodes{file("x", 1), file("X", 5), file("x", 5), file("a", 1)};
    const FileNode* firstFive = nodes[1].get();
    OutlineSort{OutlineSortKey::name, true}.sort(nodes, plain);
    EXPECT_EQ(namesOf(nodes), (std::vector<std::string>{"a", "X", "x", "x"}));
    EXPECT_EQ(nodes[1].get(), firstFive);
    OutlineSort{OutlineSortKey::name, false}.sort(nodes, plain);
    EXPECT_EQ(namesOf(nodes), (std::vector<std::string>{"X", "x", "x", "a"}));
}

TEST(OutlineSortTest, SizeOrdersComeFromStoredOrder) {
    NodeRef folder = dir("f", {file("b", 10), file("a", 10), file("c", 30)});
    // Stored: c, a, b. Ascending is the reversal, so equal sizes come Z to A.
    EXPECT_EQ(namesOf(OutlineSort{}.sortedChildren(*folder, plain)), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(namesOf(OutlineSort{OutlineSortKey::size, true}.sortedChildren(*folder, plain)),
              (std::vector<std::string>{"b", "a", "c"}));
}

TEST(OutlineSortTest, DatesThatAreNotNumbersCountAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<NodeRef> nodes;
    for (int i = 0; i < 200; ++i)
        nodes.push_back(file("n" + std::to_string(i), i % 7, i % 3 == 0 ? nan : double(i % 5)));
    const OutlineSort byDate{OutlineSortKey::modified, true};
    // A strict weak ordering: irreflexive and asymmetric on every pair.
    for (const NodeRef& a : nodes) {
        EXPECT_FALSE(byDate.areInIncreasingOrder(*a, *a, plain));
        for (const NodeRef& b : nodes)
            ASSERT_FALSE(byDate.areInIncreasingOrder(*a, *b, plain) && byDate.areInIncreasingOrder(*b, *a, plain));
    }
    byDate.sort(nodes, plain);
    auto dateOf = [](const NodeRef& n) { return std::isnan(n->modified()) ? 0.0 : n->modified(); };
    for (std::size_t i = 1; i < nodes.size(); ++i) ASSERT_LE(dateOf(nodes[i - 1]), dateOf(nodes[i]));
    EXPECT_EQ(dateOf(nodes.front()), 0.0);
}

TEST(OutlineSortTest, LongListsSortAsTheComparatorSays) {
    // Long lists rank their names first; the result must equal a plain stable sort.
    std::mt19937 random(7);
    std::vector<NodeRef> nodes;
    for (int i = 0; i < 500; ++i) {
        std::string name(1 + random() % 3, 'a');
        for (char& c : name) c = "aAbB"[random() % 4];
        nodes.push_back(file(name, random() % 4, double(random() % 3)));
    }
    for (OutlineSortKey key : allOutlineSortKeys)
        for (bool ascending : {true, false}) {
            const OutlineSort sort{key, ascending};
            std::vector<NodeRef> expected = nodes, actual = nodes;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const NodeRef& a, const NodeRef& b) { return sort.areInIncreasingOrder(*a, *b, plain); });
            sort.sort(actual, plain);
            ASSERT_EQ(expected, actual) << rawValue(key) << " ascending " << ascending;
        }
}

TEST(OutlineSortTest, NamesFollowTheLanguageNumbersByValueAndIgnoreCase) {
    const LocaleNameCollation english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(english.compare("Disk 9", "Disk 10"), 0);
    EXPECT_LT(english.compare("apple", "Banana"), 0);
    EXPECT_EQ(english.compare("README", "readme"), 0);
    EXPECT_LT(english.compare("resume", "résumé"), 0);  // accents still count
    // Ranks agree with the comparison, for a list long enough to be ranked.
    std::vector<NodeRef> nodes;
    for (int i = 60; i > 0; --i) nodes.push_back(file("Photo " + std::to_string(i) + (i % 2 ? ".JPG" : ".jpg"), 1));
    nodes.push_back(file("photo 7.jpg", 1));
    OutlineSort{OutlineSortKey::name, true}.sort(nodes, english);
    EXPECT_EQ(nodes[0]->name(), "Photo 1.JPG");
    EXPECT_EQ(nodes[1]->name(), "Photo 2.jpg");
    EXPECT_EQ(nodes[59]->name(), "Photo 59.JPG");
    EXPECT_EQ(nodes[60]->name(), "Photo 60.jpg");
    // "photo 7.jpg" equals "Photo 7.JPG" but for case: equal size, so stored order.
    EXPECT_EQ(nodes[6]->name(), "Photo 7.JPG");
    EXPECT_EQ(nodes[7]->name(), "photo 7.jpg");
}

TEST(OutlineSortTest, FolderOrdersFoundOffTheTreeEqualTheSortEvenForTrickyNames) {
    // Equal sizes and dates, case, accents composed and not, numbers, invalid UTF-8.
    const std::vector<std::string> stems = {"Résumé", "Re\xcc\x81sume\xcc\x81", "resume", "RESUME", "Disk 9", "disk 10",
                                            "bad\xff\xfe", "bad\xc3", "", "_x", "Ωmega", "ωmega"};
    std::mt19937 random(11);
    std::vector<NodeRef> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(file(stems[random() % stems.size()] + (i % 4 ? "" : std::to_string(random() % 12)),
                            random() % 3, double(random() % 2)));
    std::vector<NodeRef> few(many.begin(), many.begin() + 20);
    many.push_back(dir("sub", {file("inside", 1)}));
    many.push_back(dir("hollow", {}));
    const NodeRef wide = dir("wide", many), narrow = dir("narrow", few);
    const LocaleNameCollation english(QLocale(QLocale::English, QLocale::UnitedStates));
    for (OutlineSortKey key : {OutlineSortKey::name, OutlineSortKey::items, OutlineSortKey::modified})
        for (bool ascending : {true, false}) {
            const OutlineSort sort{key, ascending};
            const OutlineFolderOrders orders = orderFolderChildren(sort, {wide, narrow}, english);
            ASSERT_TRUE(orders.complete);
            ASSERT_EQ(orders.folders.size(), 2u);
            EXPECT_EQ(orders.folders[0].folder, wide);
            EXPECT_EQ(orders.folders[0].children, sort.orderedChildren(*wide, english)) << rawValue(key) << ascending;
            EXPECT_EQ(orders.folders[1].children, sort.orderedChildren(*narrow, english)) << rawValue(key) << ascending;
            // The plain pointers the model lists come in the order of the sorted copy.
            std::vector<FileNode*> copied;
            for (const NodeRef& n : sort.sortedChildren(*wide, english)) copied.push_back(n.get());
            EXPECT_EQ(sort.orderedChildren(*wide, english), copied) << rawValue(key) << ascending;
        }
    // Asked to stop, it gives up.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(orderFolderChildren({OutlineSortKey::name, true}, {wide}, english, stop.get_token()).complete);
}


const char* const localeVariable = "PLENWICK_NAME_ORDER_LOCALE";

// file-0 … file-(count - 1), in a shuffled order.
std::vector<NodeRef> numberedFiles(int count, std::uint32_t seed) {
    std::vector<NodeRef> nodes;
    for (int i = 0; i < count; ++i) nodes.push_back(file("file-" + std::to_string(i), 1));
    std::shuffle(nodes.begin(), nodes.end(), std::mt19937(seed));
    return nodes;
}

// Everything a name sort of this collation must give, as failures.
void expectNumberOrder(const NameCollation& names) {
    EXPECT_LT(names.compare("file-2", "file-10"), 0);
    EXPECT_GT(names.compare("file-10", "file-9"), 0);
    EXPECT_LT(names.compare("Disk 9", "disk 10"), 0);
    EXPECT_LT(names.compare("apple", "Banana"), 0); // case aside
    EXPECT_NE(names.compare("README", "readme"), 0);
    // Short lists are compared pair by pair, long ones ranked: the same order.
    for (int count : {20, 300}) {
        std::vector<NodeRef> nodes = numberedFiles(count, static_cast<std::uint32_t>(count));
        OutlineSort{OutlineSortKey::name, true}.sort(nodes, names);
        for (int i = 0; i < count; ++i) ASSERT_EQ(nodes[static_cast<std::size_t>(i)]->name(), "file-" + std::to_string(i));
        // Item count and date tie-breaks and the background sort of a folder agree.
        const NodeRef folder = dir("wide", numberedFiles(count, 7));
        for (OutlineSortKey key : {OutlineSortKey::name, OutlineSortKey::items, OutlineSortKey::modified}) {
            const OutlineSort sort{key, true};
            const std::vector<NodeRef> sorted = sort.sortedChildren(*folder, names);
            EXPECT_EQ(sorted.front()->name(), "file-0") << rawValue(key);
            EXPECT_EQ(sorted[2]->name(), "file-2") << rawValue(key);
            const OutlineFolderOrders orders = orderFolderChildren(sort, {folder}, names);
            ASSERT_TRUE(orders.complete);
            EXPECT_EQ(orders.folders[0].children, sort.orderedChildren(*folder, names)) << rawValue(key);
        }
    }
}

TEST(OutlineNameNumbers, PlainComparisonGoesByNumbersCaseAsideAndOnlyEqualNamesAreEqual) {
    EXPECT_LT(compareNamesByNumber("file-2", "file-10"), 0);
    EXPECT_LT(compareNamesByNumber("a9b", "a10a"), 0);
    EXPECT_LT(compareNamesByNumber("v1.9.2", "v1.10.0"), 0);
    EXPECT_LT(compareNamesByNumber("file-2", "file-02"), 0); // equal values: fewer zeros first
    EXPECT_LT(compareNamesByNumber("file-02", "file-3"), 0);
    EXPECT_LT(compareNamesByNumber("x 99999999999999999999999", "x 100000000000000000000000"), 0); // beyond 64 bits
    EXPECT_LT(compareNamesByNumber("file", "file-1"), 0);
    EXPECT_LT(compareNamesByNumber("apple", "Banana"), 0);
    EXPECT_LT(compareNamesByNumber("_x", "a"), 0);
    EXPECT_LT(compareNamesByNumber("README", "readme"), 0); // equal but for case: by bytes
    EXPECT_EQ(compareNamesByNumber("same 10", "same 10"), 0);
    // Composed and decomposed accents sort together; invalid UTF-8 is still ordered.
    EXPECT_LT(compareNamesByNumber("R\xc3\xa9sum\xc3\xa9 2", "Re\xcc\x81sume\xcc\x81 10"), 0);
    EXPECT_NE(compareNamesByNumber("bad\xff", "bad\xfe"), 0);
    // A total order over a mix of names: antisymmetric and transitive.
    const std::vector<std::string> names = {"file-1", "file-01", "File-1", "file-10", "file-9", "a", "A", "a0", "",
                                            "0", "00", "x\xff", "\xc3\xa9", "e\xcc\x81", "z-2", "z-10b", "z-10a"};
    for (const std::string& a : names)
        for (const std::string& b : names) {
            EXPECT_EQ(compareNamesByNumber(a, b), -compareNamesByNumber(b, a)) << a << " " << b;
            for (const std::string& c : names)
                if (compareNamesByNumber(a, b) < 0 && compareNamesByNumber(b, c) < 0) {
                    EXPECT_LT(compareNamesByNumber(a, c), 0) << a << " " << b << " " << c;
                }
        }
    // The C locale's collation is this one.
    expectNumberOrder(LocaleNameCollation(QLocale::c()));
}

// Long names mixing four scripts, numbers, accents composed and not, case, invalid
// UTF-8 and names cut mid-character; some names twice, some twice but spelled apart.
std::vector<std::string> longMixedNames(int count, std::uint32_t seed) {
    const std::vector<std::string> pieces = {"R\xc3\xa9sum\xc3\xa9", "Re\xcc\x81sume\xcc\x81", "resume", "RESUME",
                                             "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                                             "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
                                             "\xce\xa9\xce\xbc\xce\xb5\xcc\x81\xce\xb3\xce\xb1",
                                             "\xe6\x96\x87\xe4\xbb\xb6", "\xe3\x83\x95\xe3\x82\xa1", " ", "-", "_", "9",
                                             "10", "007", "bad\xff", "\xc3"};
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && random() % 8 == 0) {
            names.push_back(names[random() % names.size()]); // the same name again
            continue;
        }
        // Most share a long prefix, so that comparisons reach far into the names.
        std::string name = random() % 2 ? std::string(200, 'x') + "\xd0\xaf" : "";
        while (name.size() < 255) name += pieces[random() % pieces.size()];
        name.resize(std::size_t{200} + random() % 56); // may cut a character
        names.push_back(name);
    }
    return names;
}

// The number order through comparisons alone: each name composed once per comparison.
class NumberOrderByComparison final : public NameCollation {
public:
    int compare(std::string_view a, std::string_view b) const override { return compareNamesByNumber(a, b); }
};

TEST(OutlineNameNumbers, RanksOfLongMixedNamesEqualTheComparisonsOrder) {
    const NumberOrderByComparison byComparison;
    const NumberAwareNameCollation numbers;
    const LocaleNameCollation cLocale(QLocale::c());
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<std::string> names = longMixedNames(400, seed);
        const std::vector<std::string_view> views(names.begin(), names.end());
        const std::vector<std::uint32_t> expected = byComparison.ranks(views);
        EXPECT_EQ(ranksByNumber(views), expected) << seed;
        EXPECT_EQ(numbers.ranks(views), expected) << seed;
        EXPECT_EQ(cLocale.ranks(views), expected) << seed;
        // Only equal bytes share a rank.
        for (std::size_t i = 0; i < names.size(); ++i)
            for (std::size_t j = 0; j < names.size(); ++j)
                ASSERT_EQ(expected[i] == expected[j], names[i] == names[j]) << i << " " << j;
        // Sorted in every ordering, lists long and short equal a stable sort by the
        // comparator (equal sizes and dates, so the names decide).
        std::mt19937 random(seed);
        std::vector<NodeRef> nodes;
        for (const std::string& name : names) nodes.push_back(file(name, random() % 2, double(random() % 2)));
        for (std::size_t length : {std::size_t{48}, std::size_t{49}, nodes.size()})
            for (OutlineSortKey key : {OutlineSortKey::name, OutlineSortKey::items, OutlineSortKey::modified})
                for (bool ascending : {true, false}) {
                    const OutlineSort sort{key, ascending};
                    std::vector<NodeRef> expectedNodes(nodes.begin(), nodes.begin() + static_cast<long>(length));
                    std::vector<NodeRef> actual = expectedNodes;
                    std::stable_sort(expectedNodes.begin(), expectedNodes.end(), [&](const NodeRef& a, const NodeRef& b) {
                        return sort.areInIncreasingOrder(*a, *b, byComparison);
                    });
                    sort.sort(actual, cLocale);
                    ASSERT_EQ(actual, expectedNodes) << seed << " " << length << " " << rawValue(key) << ascending;
                }
    }
}

TEST(OutlineNameNumbers, RankingComposesEachNameAtMostOnce) {
    const std::vector<std::string> names = longMixedNames(1000, 5);
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::map<std::string_view, int> composed; // by the name's bytes (the views point into `names`)
    std::size_t calls = 0;
    const std::vector<std::uint32_t> ranks = ranksByNumber(views, [&](std::string_view name) {
        ++calls;
        ++composed[name];
        return canonicalName(name);
    });
    EXPECT_EQ(ranks, NumberOrderByComparison().ranks(views));
    std::size_t nonAscii = 0;
    for (const std::string& name : names)
        nonAscii += std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_GT(nonAscii, 500u);
    EXPECT_EQ(calls, nonAscii); // one each, none for plain ASCII
    for (const auto& [name, times] : composed)
        EXPECT_EQ(times, static_cast<int>(std::count(names.begin(), names.end(), std::string(name)))) << name;
}

// Run only in a copy of this program started with a locale (below).
TEST(OutlineNameNumbers, InTheLocaleThisProgramWasStartedIn) {
    if (!std::getenv(localeVariable)) GTEST_SKIP() << "started by PlainLocalesOrderNamesByNumber";
    EXPECT_EQ(QLocale().language(), QLocale::C) << std::getenv(localeVariable); // a plain collator's locale
    expectNumberOrder(LocaleNameCollation());
}

TEST(OutlineNameNumbers, PlainLocalesOrderNamesByNumber) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::setenv("LC_ALL", locale, 1);
            ::setenv("LANG", locale, 1);
            ::setenv(localeVariable, locale, 1);
            const char* argv[] = {self, "--gtest_filter=OutlineNameNumbers.InTheLocaleThisProgramWasStartedIn", nullptr};
            ::execv(self, const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << locale << "\n" << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << locale << "\n" << out;
        EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << locale << "\n" << out;
    }
}

} // namespace
} // namespace plenwick::test
