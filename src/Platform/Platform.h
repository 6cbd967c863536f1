#pragma once

#include <memory>

// The one place that picks the platform layer's implementations for the running desktop.
// Each facility has an interface beside this file, a backend under Linux/ and a fake under Fake/.

class GlobalHotkey;
class UserDefaults;

// The user's persistent store (owned by the caller).
UserDefaults* createStandardUserDefaults();

// The desktop's system-wide hotkey.
std::unique_ptr<GlobalHotkey> createGlobalHotkey();
