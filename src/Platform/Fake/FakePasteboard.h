#pragma once

#include "Platform/Pasteboard.h"

// An in-memory pasteboard for tests. changeFromOutside() stands for another application copying.
class FakePasteboard : public Pasteboard {
public:
    PasteboardContents contents() const override { return m_contents; }
    void setContents(const PasteboardContents& contents) override;
    void setString(const QString& text) override;
    quint64 changeCount() const override { return m_changeCount; }
    bool isUnread() const override { return m_unread; }

    void changeFromOutside(const PasteboardContents& contents) { setContents(contents); }
    // The plain text on the pasteboard, if any.
    QString string() const;
    int writes() const { return m_writes; }

    // Makes each setString wait for a reader, as an X11 clipboard does, until readByTarget().
    void waitForReaders() { m_tracksReads = true; }
    void readByTarget() { m_unread = false; }

private:
    PasteboardContents m_contents;
    quint64 m_changeCount = 0;
    int m_writes = 0;
    bool m_tracksReads = false;
    bool m_unread = false;
};
