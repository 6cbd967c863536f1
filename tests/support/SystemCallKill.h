#pragma once

#include <vector>

// From here on the kernel ends this process at its next call of one of the system calls (their
// __NR_ numbers), as if it were killed right there; with a file descriptor, only at such a call
// on that descriptor (the call's first argument). False if the kernel refused the filter.
bool killAtNextSystemCall(const std::vector<int>& calls, int fileDescriptor = -1);
