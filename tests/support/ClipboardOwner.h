#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Another application owning the X clipboard (xclip serving one type of data), as the user left it.
class ClipboardOwner {
public:
    ClipboardOwner(const QString& type, const QByteArray& data);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // What the clipboard holds now in that type, read without blocking this process's event loop.
    static QByteArray read(const QString& type);
    // A small PNG picture, for an image the user left on the clipboard.
    static QByteArray pngImage();

private:
    QProcess m_xclip;
};
