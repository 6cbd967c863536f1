#pragma once

// The one place that picks the platform layer's implementations for the running desktop.
// Each facility has an interface beside this file, a backend under Linux/ and a fake under Fake/.

class UserDefaults;

// The user's persistent store (owned by the caller).
UserDefaults* createStandardUserDefaults();

class QObject;
class SoftwareUpdater;
class StatusItem;
class WindowSystem;

// Pointer, screens and floating windows of the desktop (owned by the caller).
WindowSystem* createWindowSystem();
// The app's icon in the status area, owned by parent.
StatusItem* createStatusItem(QObject* parent);
// The self-update service (owned by the caller).
SoftwareUpdater* createSoftwareUpdater();
