/*
 * Holds the registered shell in one file-local pointer; the static shortcuts forward to it and
 * answer empty when none is registered.
 */
#include "QOVAShell.h"

#include <QPoint>
#include <QWidget>

namespace {

QOVAShell *theShell = nullptr;

} // namespace

QOVAShell *QOVAShell::current()
{
    return theShell;
}

void QOVAShell::set(QOVAShell *shell)
{
    theShell = shell;
}

void QOVAShell::leave(const QOVAShell *shell)
{
    // Only the registered shell clears the pointer.
    if (theShell == shell)
        theShell = nullptr;
}

QWidget *QOVAShell::parentWindow()
{
    return theShell ? theShell->shellWindow() : nullptr;
}

QWidget *QOVAShell::pageArea()
{
    return theShell ? theShell->shellPageArea() : nullptr;
}

QRect QOVAShell::pageAreaOnScreen()
{
    QWidget *area = pageArea();
    // Without a page area, 820 x 600 at the origin.
    if (!area)
        return QRect(0, 0, 820, 600);
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

QString QOVAShell::shownDeviceSerial()
{
    return theShell ? theShell->shellDeviceSerial() : QString();
}
