// plenwick-trash-name-bench DIR N [--distinct]: makes N files in N folders below DIR,
// all named alike ("report.txt") unless --distinct, and moves them one by one to a
// Trash of their own (DIR/data/Trash, through XDG_DATA_HOME), as a move of N
// collected items does. DIR must be empty or missing; it is left holding the Trash.
// Prints one line:
//   items, alike (1 or 0), trash_s (the moves), per_item_ms, last_name (the name the
//   last item took in the Trash)

#include "BenchCommon.h"

#include "base/CreateFolders.h"
#include "platform/Trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace plenwick;

int main(int argc, char** argv) {
    std::size_t n = 0;
    bool distinct = false;
    bool ok = (argc == 3 || argc == 4) && bench::parseNumber(argv[2], n) && n > 0;
    if (ok && argc == 4) {
        distinct = std::string_view(argv[3]) == "--distinct";
        ok = distinct;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: plenwick-trash-name-bench DIR N [--distinct]\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (createFolders(dir + "/items") != 0 || createFolders(dir + "/data") != 0) {
        std::perror(dir.c_str());
        return 1;
    }
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);

    std::vector<std::string> paths;
    paths.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string folder = dir + "/items/" + std::to_string(i);
        const std::string name = distinct ? "report " + std::to_string(i) + ".txt" : "report.txt";
        if (createFolders(folder) != 0) {
            std::perror(folder.c_str());
            return 1;
        }
        const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name.c_str());
            return 1;
        }
        ::close(fd);
        paths.push_back(folder + "/" + name);
    }

    std::string last;
    const auto start = std::chrono::steady_clock::now();
    try {
        for (const std::string& path : paths) last = moveToTrash(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plenwick-trash-name-bench: %s\n", e.what());
        return 1;
    }
    const double seconds = bench::secondsSince(start);

    bench::ResultLine line;
    line.add("items", n);
    line.add("alike", distinct ? 0 : 1);
    line.add("trash_s", seconds);
    line.add("per_item_ms", seconds * 1000 / static_cast<double>(n), 3);
    line.print();
    std::printf("last_name=%s\n", last.substr(last.rfind('/') + 1).c_str());
    return 0;
}
