#pragma once

// The one place that picks the platform layer's implementations for the running desktop.
// Each facility has an interface beside this file, a backend under Linux/ and a fake under Fake/.

class ProcessInfo;
class UserDefaults;

// The user's persistent store (owned by the caller).
UserDefaults* createStandardUserDefaults();

// Processor count and call stack of this process (owned by the caller).
ProcessInfo* createProcessInfo();
