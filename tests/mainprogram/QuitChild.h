#pragma once
// A part of the quit test that runs in a process of its own: this test program started
// again with quitChildFlag (see main.cpp), so that the process's end is what is tested.

namespace plenwick::test {

inline constexpr const char* quitChildFlag = "--quit-with-a-blocked-worker";

// Scans `tree`, whose folder "stuck" holds a worker for good, cancels, scans `other`,
// then quits as the program does and never returns. Says each step on standard output.
int quitWithABlockedWorker(const char* tree, const char* other);

} // namespace plenwick::test
