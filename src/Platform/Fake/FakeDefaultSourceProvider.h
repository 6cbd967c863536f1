#pragma once

#include "Platform/DefaultSourceProvider.h"

// A sound server for tests: answers with a settable default source, or not at all, and counts the
// questions.
class FakeDefaultSourceProvider : public DefaultSourceProvider {
public:
    std::optional<QString> defaultSourceName() override
    {
        ++m_queryCount;
        return m_name;
    }

    // None stands for a desktop without a sound server.
    void setDefaultSourceName(std::optional<QString> name) { m_name = std::move(name); }
    int queryCount() const { return m_queryCount; }

private:
    std::optional<QString> m_name;
    int m_queryCount = 0;
};
