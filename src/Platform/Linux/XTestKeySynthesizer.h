#pragma once

#include "Platform/KeySynthesizer.h"

#include <optional>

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
    // A keycode that no key symbol is bound to, found once; 0 when the keyboard has none.
    unsigned char unusedKeycode();

    Display* m_display = nullptr;
    std::optional<unsigned char> m_unusedKeycode;
};
