// Renders the gallery of the views (offscreen) into two PNGs, in the light and in the dark
// appearance: viewgallery <out.png> [gallery.qml]; the dark one is <out>-dark.png.
#include "Platform/Fake/FakeAppearance.h"
#include "Views/DesktopAppearance.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {
// out.png -> out-dark.png, beside it.
QString darkPath(const QString& out)
{
    const QFileInfo info(out);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-dark.") + suffix);
}
}

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewgallery <out.png> [gallery.qml]\n");
        return 2;
    }
    // The gallery chooses the appearance itself, whatever the desktop's is.
    FakeAppearance appearance;
    DesktopAppearance::setShared(&appearance);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    const QString gallery = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(PARLOVA_GALLERY_QML);
    view.setSource(QUrl::fromLocalFile(gallery));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    const QString lightOut = QString::fromLocal8Bit(argv[1]);
    // Long enough for the typed-on text and the animations to settle.
    QTimer::singleShot(1500, &app, [&] {
        if (!view.grabWindow().save(lightOut)) {
            app.exit(1);
            return;
        }
        appearance.setDark(true);
        QTimer::singleShot(1500, &app, [&] {
            const bool saved = view.grabWindow().save(darkPath(lightOut));
            app.exit(saved ? 0 : 1);
        });
    });
    const int status = app.exec();
    DesktopAppearance::setShared(nullptr);
    return status;
}
