#pragma once

#include "Core/TranscriptionState.h"

#include <QIcon>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The status-area icon: one symbol per dictation state.
class MenuBarIcon : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The state's case name, as AppState.transcriptionState gives it ("idle", "listening", ...).
    Q_PROPERTY(QString state READ stateName WRITE setStateName NOTIFY stateChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY stateChanged)

public:
    explicit MenuBarIcon(QObject* parent = nullptr);

    TranscriptionState state() const { return m_state; }
    void setState(TranscriptionState state);
    QString stateName() const;
    // A name that is no state's is ignored.
    void setStateName(const QString& name);

    QString iconName() const { return iconName(m_state); }
    static QString iconName(TranscriptionState state);

    // The symbol drawn for the status area, at the usual tray sizes.
    QIcon icon() const;

signals:
    void stateChanged();

private:
    TranscriptionState m_state = TranscriptionState::idle;
};
