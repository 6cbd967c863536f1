#include "ClipboardOwner.h"

#include <QDeadlineTimer>
#include <QTest>

ClipboardOwner::ClipboardOwner(const QString& type, const QByteArray& data)
{
    m_xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", type, "-i"});
    m_xclip.write(data);
    m_xclip.closeWriteChannel();
    // xclip takes the selection once it has read all of its input.
    QDeadlineTimer deadline(5000);
    while (read(type) != data && !deadline.hasExpired())
        QTest::qWait(50);
}

ClipboardOwner::~ClipboardOwner()
{
    m_xclip.kill();
    m_xclip.waitForFinished(3000);
}

QByteArray ClipboardOwner::read(const QString& type)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", type});
    QDeadlineTimer deadline(10000);
    while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return xclip.readAllStandardOutput();
}

QByteArray ClipboardOwner::pngImage()
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), {"-size", "3x2", "xc:#ff0000", "png:-"});
    convert.waitForFinished(10000);
    return convert.readAllStandardOutput();
}
