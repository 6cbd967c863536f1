#include "MenuBarIcon.h"

#include "SymbolImage.h"

#include <array>

namespace {

constexpr std::array allStates{TranscriptionState::idle, TranscriptionState::listening,
                               TranscriptionState::transcribing, TranscriptionState::inserting};

QString caseName(TranscriptionState state)
{
    switch (state) {
    case TranscriptionState::idle: return QStringLiteral("idle");
    case TranscriptionState::listening: return QStringLiteral("listening");
    case TranscriptionState::transcribing: return QStringLiteral("transcribing");
    case TranscriptionState::inserting: return QStringLiteral("inserting");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

MenuBarIcon::MenuBarIcon(QObject* parent)
    : QObject(parent)
{
}

void MenuBarIcon::setState(TranscriptionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

QString MenuBarIcon::stateName() const
{
    return caseName(m_state);
}

void MenuBarIcon::setStateName(const QString& name)
{
    for (TranscriptionState state : allStates) {
        if (caseName(state) == name) {
            setState(state);
            return;
        }
    }
}

QString MenuBarIcon::iconName(TranscriptionState state)
{
    switch (state) {
    case TranscriptionState::idle: return QStringLiteral("waveform");
    case TranscriptionState::listening: return QStringLiteral("waveform.circle.fill");
    case TranscriptionState::transcribing: return QStringLiteral("ellipsis.circle.fill");
    case TranscriptionState::inserting: return QStringLiteral("checkmark.circle.fill");
    }
    Q_UNREACHABLE();
    return {};
}

QIcon MenuBarIcon::icon() const
{
    // Dark with a light halo reads on the light and the dark panels of the common tray hosts;
    // a recording is marked in red so that it shows at a glance.
    const QColor color = m_state == TranscriptionState::listening ? QColor(0xe0, 0x20, 0x20) : QColor(0x30, 0x30, 0x30);
    const QColor halo(0xff, 0xff, 0xff, 0xb0);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(SymbolImage::haloPixmap(iconName(), size, color, halo));
    return icon;
}
