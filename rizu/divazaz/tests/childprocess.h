// Runs one scenario of this test executable in a child process and collects its exit code and output.
#pragma once

#include <windows.h>

#include <string>

namespace divtest {

struct ChildResult {
    DWORD exitCode = 0;
    std::string output; // standard output and standard error
    bool finished = false;
};

// Starts this executable with the GoogleTest filter for test and the environment variable
// CRALE_CHILD_SCENARIO=scenario, and waits (at most a minute) for it to end.
ChildResult RunChild(const char* test, const char* scenario);
// The scenario this process runs as a child, or null.
const char* ChildScenario();

} // namespace divtest
