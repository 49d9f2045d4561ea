#pragma once
// The extreme tree shapes of the benchmarks (one folder of 1,000,000 files, deep
// chains, sparse sums past 2^63, …), made on disk by name.

#include <string>
#include <vector>

namespace plenwick::bench {

struct Shape {
    const char* name;
    const char* description;
};
const std::vector<Shape>& shapes();

// Makes shape `name` in `path` (new or empty); 0 when made, else a message was printed
// (2: no such shape, or the sparse shape off a tmpfs).
int makeShape(const std::string& name, const std::string& path);

} // namespace plenwick::bench
