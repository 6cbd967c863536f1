#pragma once

#include "Platform/StatusItem.h"

#include <QIcon>

// A status icon for tests: records what it was given; click() plays the user's click.
class FakeStatusItem : public StatusItem {
    Q_OBJECT
public:
    using StatusItem::StatusItem;

    QIcon icon;
    QString toolTip;
    bool shown = false;
    std::optional<QRect> iconGeometry;
    int iconChanges = 0;

    void setIcon(const QIcon& newIcon) override;
    void setToolTip(const QString& text) override { toolTip = text; }
    void show() override { shown = true; }
    std::optional<QRect> geometry() const override { return iconGeometry; }

    void click() { emit activated(); }
};
