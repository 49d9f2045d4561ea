// Trees drawn from a seed against du: folders of widths from 0 to 70,000 at random
// depths, files of random sizes (some sparse), hard links, symbolic links, FIFOs,
// unreadable folders and odd names. The scan runs as a user the unreadable folders
// shut out (as does du), in a child under an alarm.
//
// CI runs a fixed set of seeds; PLENWICK_SCAN_SEEDS runs others by hand, as a list
// ("7,19") or a range ("100-199"):
//   PLENWICK_SCAN_SEEDS=100-199 scanner_tests --gtest_filter='Seeds/RandomTree.*'

#include "ScanTestSupport.h"

#include "common/Privileges.h"
#include "common/ShapeTrees.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plenwick;
using namespace plenwick::test;

namespace {

std::vector<unsigned> seeds() {
    const char* text = std::getenv("PLENWICK_SCAN_SEEDS");
    if (!text || !*text) return {1, 2, 3, 4, 5, 6};
    std::vector<unsigned> out;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        const unsigned first = static_cast<unsigned>(std::stoul(part.substr(0, dash)));
        const unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(part.substr(dash + 1)));
        for (unsigned seed = first; seed <= last; ++seed) out.push_back(seed);
    }
    return out;
}

// Names a file system takes that a careless path join or sort would not.
const std::vector<std::string>& oddNames() {
    static const std::vector<std::string> names{
        "with space", "new\nline", "tab\there", "-dash", "..dots", "…", "ünïcödé", std::string("bad\xff\xfe", 5),
        std::string(255, 'n'), "*?[", "back\\slash", ".hidden", "a.tar.gz", "UPPER.TXT", "\x01control"};
    return names;
}

class TreeMaker {
public:
    TreeMaker(const TempTree& t, unsigned seed) : t_(t), random_(seed) {}

    // Fills the tree; the wide folder somewhere in it holds `width` entries.
    void make() {
        const int wide = pick(0, 70'000);
        std::vector<std::string> folders{""};
        // Folders first, then the wide one below a random one, then the rest.
        const int folderCount = pick(3, 40);
        for (int i = 0; i < folderCount; ++i) {
            const std::string& parent = folders[pick(0, static_cast<int>(folders.size()) - 1)];
            folders.push_back(join(parent, name("dir", i)));
            t_.dir(folders.back());
        }
        const std::string wideFolder = join(folders[pick(0, static_cast<int>(folders.size()) - 1)], "wide");
        t_.dir(wideFolder);
        const int fd = ::open(t_.path(wideFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(fd >= 0 && fillWideFolder(fd, static_cast<WideShape>(pick(0, 2)), wide), "wide folder");
        ::close(fd);

        std::vector<std::string> files;
        const int entries = pick(20, 400);
        for (int i = 0; i < entries; ++i) {
            const std::string& folder = folders[pick(0, static_cast<int>(folders.size()) - 1)];
            const std::string path = join(folder, name("e", i));
            switch (pick(0, 9)) {
            case 0:
                t_.sparse(path, pick(1, 64) << 16, static_cast<std::size_t>(pick(0, 8192)));
                files.push_back(path);
                break;
            case 1:
                if (!files.empty()) t_.hardlink(t_.path(files[pick(0, static_cast<int>(files.size()) - 1)]), t_.path(path));
                break;
            case 2: t_.symlink(pick(0, 1) ? "../nowhere" : ".", path); break;
            case 3: t_.fifo(path); break;
            default:
                t_.file(path, static_cast<std::size_t>(pick(0, 3) ? pick(0, 5000) : pick(0, 300'000)));
                files.push_back(path);
            }
        }
        // Some folders shut to everyone but their owner (not the root, nor the wide
        // folder's ancestors, which would hide most of the tree).
        for (std::size_t i = 1; i < folders.size(); ++i)
            if (pick(0, 7) == 0 && wideFolder.rfind(folders[i] + "/", 0) != 0)
                ::chmod(t_.path(folders[i]).c_str(), outsiderMode(pick(0, 1) ? 0700 : 0300));
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::string name(const char* stem, int i) {
        if (pick(0, 5)) return stem + std::to_string(i);
        const auto& odd = oddNames();
        std::string n = odd[pick(0, static_cast<int>(odd.size()) - 1)];
        const std::string suffix = std::to_string(i);
        return n.size() + suffix.size() > 255 ? n.substr(0, 255 - suffix.size()) + suffix : n + suffix;
    }
    static std::string join(const std::string& folder, const std::string& name) {
        return folder.empty() ? name : folder + "/" + name;
    }

    const TempTree& t_;
    std::mt19937 random_;
};

class RandomTree : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomTree, ScanEndsAndEqualsDu) {
    TempTree t(sweepBase());
    TreeMaker(t, GetParam()).make();
    const std::string result = inChild(
        [&]() -> std::string {
            ::alarm(120);
            std::ostringstream out;
            const DiskUsage du = diskUsageOf(t.root());
            for (int workers : {1, 0}) {
                EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
                if (!s.root) return "no tree";
                if (diskUsageOf(*s.root) != du)
                    out << workers << " workers: " << diskUsageOf(*s.root) << " against du's " << du << "\n";
                if (workers == 1) out << treeViolation(s.root.get());
            }
            return out.str();
        },
        true);
    EXPECT_EQ(result, "") << "seed " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTree, ::testing::ValuesIn(seeds()));

} // namespace
