#pragma once

#include "Platform/KeySynthesizer.h"

#include <QList>

#include <functional>

// Records synthesized keys for tests instead of posting them.
class FakeKeySynthesizer : public KeySynthesizer {
public:
    struct Stroke {
        quint16 key = 0;
        quint64 flags = 0;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };

    void prepareToType() override { ++preparations; }
    bool postKeyStroke(quint16 virtualKey, quint64 flags) override
    {
        strokes.append({virtualKey, flags});
        if (onStroke)
            onStroke(strokes.last());
        return posts;
    }

    bool posts = true;
    int preparations = 0;
    QList<Stroke> strokes;
    // Runs at every stroke, as the focused application would react to it.
    std::function<void(const Stroke&)> onStroke;
};
