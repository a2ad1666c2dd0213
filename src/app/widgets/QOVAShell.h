#pragma once
// What pages and their windows ask of the application's shell, and nothing
// more: the window they stand on, the page's masks, whether a page is the
// one on screen, a few moves between pages, and the conferencing client's
// stereo setting. The shell (AppDelegate) implements it and registers
// itself once as it starts; a page never sees the shell itself, so calls
// run one way: pages -> controller -> device manager -> platform.
//
//   if (QOVAShell *shell = QOVAShell::current())
//       shell->dimPage(true);
//
// Without a shell (a page or a window made on its own, as in a test) there
// is none, and the shortcuts below answer as an empty application would.
// Main thread only.

#include <QList>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <memory>

class QOVABaseViewController;
class QOVADeviceListItem;
class QWidget;

class QOVAShell {
public:
    // The application's shell, or none.
    static QOVAShell *current();
    // The shell registers itself once it is made, and leaves as it goes
    // (leaving changes nothing when another one registered since).
    static void set(QOVAShell *shell);
    static void leave(const QOVAShell *shell);

    // The window a page's dialogs, panels and alerts stand on: the main
    // window (none without a shell).
    static QWidget *parentWindow();
    // The area of the main window that pages fill (none without a shell),
    // and its rectangle on the screen (820 x 600 at the origin without one).
    static QWidget *pageArea();
    static QRect pageAreaOnScreen();
    // The serial number of the device whose page is on screen (its settings
    // or its set-up wizard); empty on any other page.
    static QString shownDeviceSerial();

    // The page on screen is dimmed (a window stands over it) or not.
    virtual void dimPage(bool dim) = 0;
    // The page on screen takes no click (a window that only says something
    // is under way stands over it), or takes them again.
    virtual void blockPageClicks(bool block) = 0;
    // Whether that page is the one on screen.
    virtual bool isOnScreen(const QOVABaseViewController *page) const = 0;
    // The navigation bar marks the firmware page (an update was found
    // while the user was elsewhere), or no longer does.
    virtual void markFirmwareUpdates(bool mark) = 0;
    // The device list shows the device's tile as normal (0), in recovery
    // mode (1) or updating (2).
    virtual void setDeviceTileStatus(qint64 status, const QString &serialNumber) = 0;
    // The firmware page lists the device (its arrival record).
    virtual void listOnFirmwarePage(const QVariantMap &device) = 0;
    // The device's own pages are shown, as its tile opens them once it is
    // set up (the end of its set-up wizard).
    virtual void openDevicePage(const std::shared_ptr<QOVADeviceListItem> &device) = 0;
    // The controls of the navigation bar that Tab goes through: the way
    // back to the device list and the bar's tabs.
    virtual QList<QWidget *> navigationTabStops() = 0;
    // The conferencing client's stereo setting is written (on) or cleared.
    virtual void setConferencingStereo(bool enable) = 0;

protected:
    // The main window, its page area and the device on screen, for the
    // shortcuts above.
    virtual QWidget *shellWindow() const = 0;
    virtual QWidget *shellPageArea() const = 0;
    virtual QString shellDeviceSerial() const = 0;

    QOVAShell() = default;
    virtual ~QOVAShell() = default;
    QOVAShell(const QOVAShell &) = delete;
    QOVAShell &operator=(const QOVAShell &) = delete;
};
