#pragma once

class AppState;

// What the dictation controller needs of the recording pill: put it on screen bound to the state,
// and take it off again. The window itself lives with the views.
class RecordingPillPresenter {
public:
    virtual ~RecordingPillPresenter() = default;

    virtual void show(AppState& appState) = 0;
    // Orders the window out; false when there was no window to hide.
    virtual bool hide() = 0;
};
