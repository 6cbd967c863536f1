#pragma once

#include "Platform/KeySynthesizer.h"

typedef struct _XDisplay Display;

// Synthesized keys through the XTest extension, on a display connection of its own. The command
// flag becomes Control, the Delete key BackSpace.
class XTestKeySynthesizer : public KeySynthesizer {
public:
    // How long prepareToType() waits for the user to let go of the modifiers.
    static constexpr int modifierWaitMs = 250;

    XTestKeySynthesizer();
    ~XTestKeySynthesizer() override;
    XTestKeySynthesizer(const XTestKeySynthesizer&) = delete;
    XTestKeySynthesizer& operator=(const XTestKeySynthesizer&) = delete;

    void prepareToType() override;
    bool postKeyStroke(quint16 virtualKey, quint64 flags) override;

private:
    Display* m_display = nullptr;
};
