#pragma once

// The one place that picks the platform layer's implementations for the running desktop.
// Each facility has an interface beside this file, a backend under Linux/ and a fake under Fake/.

#include <memory>

class Accessibility;
class KeySynthesizer;
class Pasteboard;
class UserDefaults;

// The user's persistent store (owned by the caller).
UserDefaults* createStandardUserDefaults();

// The desktop's accessibility interface (AT-SPI 2).
std::unique_ptr<Accessibility> createAccessibility();
// Synthesized keys into the focused window (XTest).
std::unique_ptr<KeySynthesizer> createKeySynthesizer();
// The desktop's clipboard; needs a QGuiApplication.
std::unique_ptr<Pasteboard> createPasteboard();
