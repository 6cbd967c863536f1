#pragma once

#include "Platform/LoginItem.h"

#include <QStringList>

// A login item for tests: records each call ("register", "unregister") and fails with a set error.
class FakeLoginItem : public LoginItem {
public:
    std::optional<QString> registerApp() override;
    std::optional<QString> unregisterApp() override;

    // Every later call fails with this description; none makes them succeed again.
    void setError(std::optional<QString> error) { m_error = std::move(error); }
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Whether the last successful call registered the app, or what setRegistered() made it.
    bool isRegistered() const override { return m_registered; }
    // As if the entry had been changed outside the app.
    void setRegistered(bool registered) { m_registered = registered; }

private:
    QStringList m_calls;
    std::optional<QString> m_error;
    bool m_registered = false;
};
