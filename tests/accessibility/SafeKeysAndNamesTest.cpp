// Keys that never destroy by surprise, controls a screen reader can tell
// apart, and a focus that goes somewhere meaningful, on the real application
// with simulated devices: the advanced camera settings window, the device
// tiles of one model, a device leaving its open page, and the focus a
// dialog gives back when it closes.

#include "accessibility/KeyboardSupport.h"
#include "accessibility/ReaderSupport.h"
#include "camera/CameraPageTestSupport.h"

#include "QOVACollectionViewItem.h"
#include "QOVADialog.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"
#include "ToastRecorder.h"
#include "camera/QOVACameraSettingItem.h"
#include "camera/QOVACameraSettingWindow.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVACertificatesView.h"
#include "certificates/QOVACreateCertificateWindow.h"

#include <QCheckBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

using namespace cameratest;
using keyboard::press;
using keyboard::tabTo;

namespace {

int cameraWrites(const std::shared_ptr<sim::SimUvcControlHandler> &uvc)
{
    int n = 0;
    for (const auto &request : uvc->requests())
        n += request.setup.bRequest == 0x01;   // SET_CUR
    return n;
}

class SafeKeysFixture : public CameraPageFixture {
protected:
    void activateMain()
    {
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    }

    // Opens the advanced camera settings from its button with Return.
    QOVACameraSettingWindow *openAdvancedByKeys(QOVACameraSettingsView *view)
    {
        activateMain();
        QPointer<QOVACameraSettingWindow> before = view->settingWindow();
        EXPECT_TRUE(waitUntil([&] { return view->advanceButton()->isVisible() && view->advanceButton()->isEnabled(); }));
        EXPECT_TRUE(tabTo(view->advanceButton())) << "Tab never reaches \"Advanced Camera Settings\"";
        press(Qt::Key_Return);
        QOVACameraSettingWindow *window = nullptr;
        waitUntil([&] {
            window = view->settingWindow();
            return window && window != before && window->isVisible() && QApplication::activeWindow() == window;
        });
        return window && QApplication::activeWindow() == window ? window : nullptr;
    }
};

} // namespace

// The advanced camera settings open on their top slider, not on Reset, whose
// Return would put the camera's defaults over the user's picture; Return
// saves and Escape cancels, neither resets; every slider, "Auto" box and the
// drop-down is read with its row's name; the slider with the focus shows the
// ring; and the button that opened the window has the focus again after it.
TEST_F(SafeKeysFixture, AdvancedCameraSettingsNeverStartOnResetAndNameEveryControl)
{
    SimHandle camera = plugDevice(sim::Family::Orbrin, "ORSAFE", "1.3.0.5");
    std::shared_ptr<sim::SimUvcControlHandler> uvc = uvcOf(camera);
    ASSERT_TRUE(uvc);
    QOVACameraSettingsView *view = openCameraPage("ORSAFE");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return requestCount(camera, "auto_tracking") > 0; }));
    view->updateWithGroupFraming(false, false);

    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        QOVACameraSettingWindow *window = openAdvancedByKeys(view);
        ASSERT_TRUE(window) << "the window did not open and take the keys";
        QWidget *focus = QApplication::focusWidget();
        EXPECT_NE(focus, window->resetButton()) << "the window opens with the focus on Reset";
        ASSERT_FALSE(window->settingItemList().isEmpty());
        EXPECT_EQ(focus, window->settingItemList().first()->slider())
            << "the focus starts on " << qPrintable(keyboard::describe(focus));
        EXPECT_EQ(window->defaultButton(), window->okButton());
        const int writesBefore = cameraWrites(uvc);
        QPointer<QOVACameraSettingWindow> open(window);
        press(key);
        EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "the key leaves the window open";
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(cameraWrites(uvc), writesBefore) << "the key changed the camera";
        // The desktop gives the main window the keys back.
        activateMain();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == view->advanceButton(); }))
            << "after the window the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
    }

    // Read as a screen reader reads it (the probe's clicks move sliders, so
    // after the keys above).
    QOVACameraSettingWindow *window = openAdvancedByKeys(view);
    ASSERT_TRUE(window);
    QWidget *focus = QApplication::focusWidget();
    shot(window, QStringLiteral("camera_advanced_focus"));
    // The ring shows on the slider with the focus.
    auto *slider = qobject_cast<QSlider *>(focus);
    ASSERT_TRUE(slider);
    const QImage withFocus = slider->grab().toImage();
    press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), slider);
    EXPECT_NE(slider->grab().toImage(), withFocus) << "the focused slider looks as it does without the focus";
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), slider);
    const QStringList faults = keyboard::accessibilityFaults(window);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    // Each row by its own name, not "slider 0." ten times.
    QStringList names;
    for (QOVACameraSettingItem *item : window->settingItemList()) {
        names << keyboard::describe(item->slider());
        if (item->checkButton()->isVisibleTo(window))
            names << keyboard::describe(item->checkButton());
    }
    names << keyboard::describe(window->powerLinePopupButton());
    QStringList distinct = names;
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), names.size()) << qPrintable(names.join(QLatin1Char('\n')));
    EXPECT_EQ(window->settingItemList().size(), 10);
    window->cancelButton()->performClick();
}

// Tiles of devices of one model carry their serial numbers, on sight and in
// their names; a device without a twin keeps its plain tile.
TEST_F(SafeKeysFixture, TilesOfOneModelCarryTheirSerials)
{
    plugDevice(sim::Family::Orbrin, "ORTWIN1", "1.3.0.5", QStringLiteral("Halvex"));
    plugDevice(sim::Family::Orbrin, "ORTWIN2", "1.3.0.5", QStringLiteral("Halvex"));
    plugDevice(sim::Family::Vasko, "VSALONE", "V1.3.0");
    struct Case {
        const char *serial;
        bool withSerial;
    } const cases[] = {{"ORTWIN1", true}, {"ORTWIN2", true}, {"VSALONE", false}};
    QStringList names;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        QOVACollectionViewItem *tile = tileOf(QLatin1String(c.serial));
        ASSERT_TRUE(tile);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tile);
        ASSERT_TRUE(iface);
        const QString name = iface->text(QAccessible::Name);
        names << name;
        EXPECT_EQ(name.contains(QLatin1String(c.serial)), c.withSerial) << qPrintable(name);
        EXPECT_EQ(tile->userLabel()->stringValue().contains(QLatin1String(c.serial)), c.withSerial)
            << qPrintable(tile->userLabel()->stringValue());
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
    shot(mainWindow(), QStringLiteral("tiles_of_one_model"));
}

// The device whose page is open goes: a toast naming it says so (a toast is
// read as an alert), rather than the list coming back in silence.
TEST_F(SafeKeysFixture, UnplugOfTheOpenDeviceIsSaidWithItsName)
{
    plugDevice(sim::Family::Orbrin, "ORGONE", "1.3.0.5", QStringLiteral("Boardroom"));
    plugDevice(sim::Family::Vasko, "VSSTAY", "V1.3.0");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORGONE")));
    testsupport::ToastRecorder shown;
    unplug(QStringLiteral("ORGONE"));
    ASSERT_TRUE(waitUntil([&] { return delegate()->currentController() == delegate()->deviceListController(); }));
    const QString disconnected = qtTrId("NOTIFICATION_DEVICE_DISCONNECTED");
    EXPECT_TRUE(waitUntil([&] { return shown.count(disconnected) > 0; })) << "no toast says the device went";
    shot(mainWindow(), QStringLiteral("unplug_of_open_device"));
    // Said once, counted once the device is back: its return comes after
    // every event of its departure (the bus keeps one device's events in
    // order), a second report of that departure included.
    plugDevice(sim::Family::Orbrin, "ORGONE", "1.3.0.5", QStringLiteral("Boardroom"));
    EXPECT_EQ(shown.subjectsOf(disconnected), QStringList{QStringLiteral("Boardroom")}) << qPrintable(shown.describe());
    // Read as it showed.
    for (const QString &name : shown.namesOf(disconnected))
        EXPECT_TRUE(name.contains(QLatin1String("Boardroom"))) << qPrintable(name);
    unplug(QStringLiteral("ORGONE"));
    // The other device's page is not the one that went: no such toast.
    ASSERT_TRUE(openDevicePage(QStringLiteral("VSSTAY")));
    shown.clear();
    plugDevice(sim::Family::Orbrin, "ORBACK", "1.3.0.5");
    unplug(QStringLiteral("ORBACK"));
    // The departure has been handled (the list lost it); what it posted has run.
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(delegate()->currentController(), page());
    EXPECT_EQ(shown.count(disconnected), 0) << qPrintable(shown.describe());
}

// The tile with the focus keeps it through a plug or an unplug elsewhere,
// and when its own device goes the tile now in its place takes it: the keys
// never fall to nothing.
TEST_F(SafeKeysFixture, TheFocusedTileKeepsTheFocusThroughPlugsAndUnplugs)
{
    plugDevice(sim::Family::Orbrin, "ORKEEP", "1.3.0.5");
    plugDevice(sim::Family::Vasko, "VSKEEP", "V1.3.0");
    activateMain();
    QOVACollectionViewItem *tile = tileOf(QStringLiteral("VSKEEP"));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(keyboard::reach(tile, [](QWidget *w) { return qobject_cast<QOVACollectionViewItem *>(w) != nullptr; }));
    struct Case {
        const char *what;
        std::function<void()> act;
        const char *focusedSerial;
    } const cases[] = {
        {"a device plugged", [&] { plugDevice(sim::Family::Pirok, "PKKEEP"); }, "VSKEEP"},
        {"another device unplugged", [&] { unplug(QStringLiteral("ORKEEP")); }, "VSKEEP"},
        {"its own device unplugged", [&] { unplug(QStringLiteral("VSKEEP")); }, "PKKEEP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        QOVACollectionViewItem *expected = tileOf(QLatin1String(c.focusedSerial));
        ASSERT_TRUE(expected);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
    }
}

namespace {

// Answers every save panel with a file of the test's own, counting them.
class CountingSavePanel : public QOVACertificateFilePanels {
public:
    explicit CountingSavePanel(QString path) : m_path(std::move(path)) {}
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        ++asked;
        QTimer::singleShot(0, [done, path = leaves ? std::nullopt : std::optional<QString>(m_path)] { done(path); });
    }
    int asked = 0;
    // Whether the user leaves the panel (Escape) rather than saving.
    bool leaves = false;

private:
    QString m_path;
};

} // namespace

// A signing request's result takes the place of its form, whose Create had
// the focus: the result is said, its own button takes the focus (not a
// hidden button, not nothing), and its keys act as that result says. After "Signing request
// created." Return downloads: a Save As left comes back to Download, and
// Escape then closes the result without asking where to save. A refused
// form stays as typed with the focus where it was, and Escape closes it.
TEST_F(SafeKeysFixture, SigningRequestResultsHaveTheFocusOnTheirButtonAndTakeTheirKeys)
{
    QTemporaryDir dir;
    auto panel = std::make_shared<CountingSavePanel>(dir.filePath(QStringLiteral("client.csr")));
    QOVACertificateFilePanels::setShared(panel);
    struct Restore {
        ~Restore() { QOVACertificateFilePanels::setShared(nullptr); }
    } restore;
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORCSR", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORCSR")));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_CERTIFICATES") != nullptr; }));
    clickEntry("STRING_CERTIFICATES");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("certificatesView"); }));
    auto *view = qobject_cast<QOVACertificatesView *>(page()->currentView());
    ASSERT_TRUE(view);

    struct Case {
        const char *what;
        bool fails;
    } const cases[] = {{"created", false}, {"failed", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        activateMain();
        QPointer<QOVACreateCertificateWindow> before = view->creatCAWindow();
        ASSERT_TRUE(waitUntil([&] { return view->createButton()->isVisible() && view->createButton()->isEnabled(); }));
        ASSERT_TRUE(tabTo(view->createButton()));
        press(Qt::Key_Return);
        QOVACreateCertificateWindow *window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            window = view->creatCAWindow();
            return window && window != before && window->isVisible() && QApplication::activeWindow() == window;
        }));
        const QStringList subject = {"NO", "Viken", "Oslo", "Lab", "QA", "bar-01"};
        for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
            QTest::keyClicks(window->field(i), subject.value(i));
        ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
        if (c.fails) {
            sim::SimFaults refused;
            refused.statusCode = 400;
            refused.writesOnly = true;
            bar.device->setFaults(refused);
        }
        QWidget *typedLast = QApplication::focusWidget();
        reader::Heard heard;
        press(Qt::Key_Return);   // from a field: Create
        QPointer<QOVACreateCertificateWindow> open(window);
        if (c.fails) {
            // A refused form stays as typed, its reason under it (and said),
            // and the focus stays on the field it was on.
            ASSERT_TRUE(waitUntil([&] { return window->errorLabel()->isVisible(); }));
            EXPECT_TRUE(heard.waitFor(window->errorLabel()->stringValue())) << "heard: " << qPrintable(heard.transcript());
            bar.device->setFaults({});
            EXPECT_EQ(QApplication::focusWidget(), typedLast)
                << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
            EXPECT_EQ(window->field(0)->text(), subject.value(0));
            shot(window, QStringLiteral("signing_request_%1").arg(QLatin1String(c.what)));
            const int askedBefore = panel->asked;
            press(Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "Escape leaves the form open";
            EXPECT_EQ(panel->asked, askedBefore) << "Escape asked where to save";
            continue;
        }
        QOVAButton *result = window->downloadButton();
        ASSERT_TRUE(waitUntil([&] { return result->isVisible(); }));
        // The result is said: the focus on Download says nothing of it.
        EXPECT_TRUE(heard.waitFor(qtTrId("STRING_CREATE_CERTIFICATE_SUCCESS"))) << "heard: " << qPrintable(heard.transcript());
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == result; }))
            << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
        shot(window, QStringLiteral("signing_request_%1").arg(QLatin1String(c.what)));

        {
            panel->leaves = true;
            press(Qt::Key_Return);
            EXPECT_TRUE(waitUntil([&] { return panel->asked == 1; })) << "Return did not download";
            ASSERT_TRUE(runPostedEvents());
            EXPECT_TRUE(open && open->isVisible()) << "the Save As left took the result with it";
            EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == result; }))
                << "the focus is on " << qPrintable(keyboard::describe(QApplication::focusWidget()));
            press(Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "Escape leaves the result open";
            EXPECT_EQ(panel->asked, 1) << "Escape asked where to save";
            if (open && open->isVisible())
                window->cancelCreate();
        }
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    }
}
