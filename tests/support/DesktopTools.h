#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Small helpers for end-to-end tests on the headless desktop, over its command-line tools.

// Runs a program to its end (at most 10 s) and gives what it printed, trimmed; empty when it failed.
QString run(const QString& program, const QStringList& arguments);
// Runs a program to its end (at most 20 s) with the event loop running, so that this process goes
// on serving the desktop meanwhile (a clipboard it owns, say); true when it exited with 0. Its
// standard output goes to output, if given.
bool runToEnd(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
// The notification daemon's notifications, each as app name, summary and body; all are closed
// first, so that the daemon lists every one of them.
QList<QStringList> notificationHistory();
// The ids of a process's visible windows with exactly this name.
QStringList visibleWindows(qint64 pid, const QString& name);
std::optional<QRect> windowGeometry(const QString& window);
// The first of a process's visible windows with that name whose geometry passes the test.
std::optional<QRect> findWindow(qint64 pid, const QString& name, const std::function<bool(QRect)>& test);
// findWindow, retried until it finds one or the time is up.
std::optional<QRect> waitForWindow(qint64 pid, const QString& name, const std::function<bool(QRect)>& test,
                                   int timeoutMs = 10000);
// Clicks at the point (xdotool's --sync would wait forever if the pointer is there already).
void click(QPoint point);
