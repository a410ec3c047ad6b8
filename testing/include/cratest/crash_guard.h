#pragma once

namespace cratest {

// Any unhandled structured exception reports itself on standard error and ends the process with exit code 3:
// under Wine an unhandled crash otherwise exits with a random code, often 0.
void InstallCrashGuard();

} // namespace cratest
