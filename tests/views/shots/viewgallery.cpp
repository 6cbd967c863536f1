// Renders the gallery of the views (offscreen) into a PNG: viewgallery <out.png> [gallery.qml]
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewgallery <out.png> [gallery.qml]\n");
        return 2;
    }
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
    // Long enough for the typed-on text and the animations to settle.
    QTimer::singleShot(1500, &app, [&] {
        const bool saved = view.grabWindow().save(QString::fromLocal8Bit(argv[1]));
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
