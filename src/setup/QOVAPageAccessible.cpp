#include "QOVAPageAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include <mutex>

namespace {

constexpr char kPageProperty[] = "qova_accessible_page";

QAccessibleInterface *pageFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(kPageProperty).toBool())
        return nullptr;
    // Asked once per class of the object, most derived first: answered on
    // the first, so that no base class's interface is made instead.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
}

} // namespace

namespace QOVAPageAccessible {

void setTitle(QWidget *page, const QString &title)
{
    if (!page)
        return;
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(pageFactory); });
    page->setProperty(kPageProperty, true);
    page->setAccessibleName(title.trimmed());
}

} // namespace QOVAPageAccessible
