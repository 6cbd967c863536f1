#pragma once

#include "Platform/Appearance.h"

// An appearance for tests: light until setDark(true).
class FakeAppearance : public Appearance {
    Q_OBJECT
public:
    using Appearance::Appearance;

    bool isDark() const override { return m_dark; }
    void setDark(bool dark)
    {
        if (m_dark == dark)
            return;
        m_dark = dark;
        emit darkChanged();
    }

private:
    bool m_dark = false;
};
