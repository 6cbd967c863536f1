#include "FakeStatusItem.h"

void FakeStatusItem::setIcon(const QIcon& newIcon)
{
    icon = newIcon;
    ++iconChanges;
}
