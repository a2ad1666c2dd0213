// The image settings window's Reset on the real application against a
// simulated camera, whose control store fails one of the Reset's writes the
// way a camera can: it refuses the value (a stall), it does not answer in
// time, the transfer breaks off, the control cannot be reached before
// anything is sent, or the camera leaves. A Reset is several writes, so what
// its end is depends on where the failure came: only a failure of its first
// write leaves the camera as it was. Each case checks what the user is told
// (once, also to a screen reader), the end the log gives the request, what
// the window shows once it is over and what the camera holds.
// Also here: a Reset whose read of the controls after it fails (still one
// toast), a Reset with nothing to change, and the live writes of the
// window's sliders and of the pad, each told by what became of it.

#include "camera/CameraPageTestSupport.h"

#include "accessibility/ReaderSupport.h"
#include "camera/QOVACameraControlView.h"
#include "camera/QOVACameraSettingItem.h"
#include "camera/QOVACameraSettingWindow.h"
#include "ToastRecorder.h"

#include "QOVALabel.h"

#include <QRegularExpression>
#include <QSlider>

using namespace cameratest;

// Named: the tests of this folder are built as one unit.
namespace resetends {

constexpr auto kUnit = sim::SimUvcUnit::ProcessingUnit;
constexpr uint8_t kSetCur = 0x01;
constexpr uint8_t kGetInfo = 0x86;
constexpr uint8_t kGetCur = 0x81;
constexpr uint8_t kPowerLineSelector = 0x05;

// The controls the Reset writes, in the window's order (the first, the
// middle and the last write): selector, default, the value the camera holds
// before the Reset.
struct Control {
    const char *name;
    uint8_t selector;
    qint64 byDefault;
    qint64 before;
};
const Control kControls[] = {
    {"brightness", 0x02, 0, 30},
    {"contrast", 0x03, 50, 70},
    {"saturation", 0x07, 64, 20},
};

enum class Fault { None, Refused, NoAnswer, BrokenOff, NotSent, DeviceLeft };

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return "no fault";
    case Fault::Refused: return "refused";
    case Fault::NoAnswer: return "no answer";
    case Fault::BrokenOff: return "answer unreadable (transfer broken off)";
    case Fault::NotSent: return "not sent";
    case Fault::DeviceLeft: return "device left";
    }
    return "?";
}

// Fails the write of the control at index (0: the first write) once, as the
// fault says; every other request of the store is answered as usual (the
// window's reads after the Reset among them).
void failWrite(const std::shared_ptr<sim::SimUvcControlHandler> &uvc, Fault fault, int index)
{
    if (fault == Fault::None) {
        uvc->setFault({});
        return;
    }
    auto seen = std::make_shared<int>(0);
    auto spent = std::make_shared<bool>(false);
    uvc->setFault([=](const platform::UsbSetup &setup) -> std::optional<platform::UsbError> {
        const uint8_t selector = uint8_t(setup.wValue >> 8);
        const bool ours = std::any_of(std::begin(kControls), std::end(kControls),
                                      [&](const Control &c) { return c.selector == selector; });
        // A write reads the control's capability, then sets it: a write that
        // is not sent fails at the first, the others at the second.
        const uint8_t at = fault == Fault::NotSent ? kGetInfo : kSetCur;
        if (*spent || !ours || setup.bRequest != at || (*seen)++ != index)
            return std::nullopt;
        *spent = true;
        switch (fault) {
        case Fault::Refused: return platform::UsbError::Stall;
        case Fault::NoAnswer: return platform::UsbError::Timeout;
        case Fault::BrokenOff: return platform::UsbError::Other;
        case Fault::NotSent: return platform::UsbError::Stall;
        case Fault::DeviceLeft: return platform::UsbError::NoDevice;
        case Fault::None: break;
        }
        return std::nullopt;
    });
}

// The ends of a live write of a control, and what is told of each.
struct WriteCase {
    Fault fault;
    const char *toastKey;  // none: nothing is told by the write
};
const WriteCase kWriteCases[] = {
    {Fault::Refused, "NOTIFICATION_TIP_SAVE_FAILED"},
    {Fault::NoAnswer, "NOTIFICATION_TIP_NOT_ANSWERED"},
    {Fault::BrokenOff, "NOTIFICATION_TIP_ANSWER_UNREAD_UNCHECKED"},
    {Fault::NotSent, "NOTIFICATION_TIP_NOT_SENT"},
    {Fault::DeviceLeft, nullptr},
};

class ResetEndsTest : public CameraPageFixture {
protected:
    // Makes the write, waits for its failure (the line logged), and checks what
    // was told of it.
    void checkWriteTold(const WriteCase &c, const char *failedLine, const std::function<void()> &write)
    {
        // The user closes the last case's toast (over the pad, and the same
        // words would not be said again while it shows).
        const auto shown = [this] {
            QList<QOVANotificationWindow *> out;
            for (QOVANotificationWindow *toast : mainWindow()->findChildren<QOVANotificationWindow *>())
                if (toast->isVisible())
                    out << toast;
            return out;
        };
        for (QOVANotificationWindow *toast : shown())
            toast->removeNotificationWindow();
        ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }));
        testsupport::ToastRecorder toasts;
        const qsizetype failuresBefore = logText().count(QLatin1String(failedLine));
        write();
        ASSERT_TRUE(waitUntil([&] { return logText().count(QLatin1String(failedLine)) > failuresBefore; }))
            << "the write did not fail";
        uvc->setFault({});
        ASSERT_TRUE(runPostedEvents());
        if (c.toastKey) {
            const QString told = qtTrId(c.toastKey);
            ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
            EXPECT_EQ(toasts.texts().join(QStringLiteral(" | ")).toStdString(), told.toStdString());
            EXPECT_TRUE(toasts.has(false, told));
        } else {
            EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.describe());
        }
    }

    SimHandle camera;
    std::shared_ptr<sim::SimUvcControlHandler> uvc;
    QOVACameraSettingsView *view = nullptr;

    void openPage(const QString &serial)
    {
        camera = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", QStringLiteral("Reset Bar"));
        uvc = uvcOf(camera);
        ASSERT_TRUE(uvc);
        view = openCameraPage(serial);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return requestCount(camera, "auto_tracking") > 0; }));
    }

    QOVACameraSettingWindow *openWindow() { return openSettingWindow(view); }

    // Whether the camera was asked the current value of that processing-unit
    // control since its requests were last cleared.
    bool readSinceReset(uint8_t selector) const
    {
        for (const auto &request : uvc->requests()) {
            if (request.setup.bRequest == kGetCur && uint8_t(request.setup.wValue >> 8) == selector
                && (request.setup.wIndex >> 8) == uvc->config().processingUnitId)
                return true;
        }
        return false;
    }

    static qint64 controlType(const Control &c)
    {
        return qint64(QOVACameraSettingsView::controlIndexForString(QLatin1String(c.name)));
    }
};

} // namespace resetends

using resetends::ResetEndsTest;

TEST_F(ResetEndsTest, AResetIsToldAsFarAsItWentAndTheWindowShowsWhatTheCameraHolds)
{
    using namespace resetends;
    struct Case {
        Fault fault;
        int at;               // the write that fails (0: the first)
        const char *toastKey; // none: the device's departure
        const char *logEnd;   // the request's end and its cause, as logged
    };
    const Case cases[] = {
        {Fault::None, 0, "STRING_CAMERA_SETTINGS_RESET", "done"},
        // The first write: nothing was changed, unless it may have been.
        {Fault::Refused, 0, "STRING_CAMERA_RESET_REFUSED", "refused (refused)"},
        {Fault::NotSent, 0, "STRING_CAMERA_RESET_NOT_SENT", "not sent (not sent)"},
        {Fault::NoAnswer, 0, "STRING_CAMERA_RESET_NOT_ANSWERED", "not known (no answer)"},
        {Fault::BrokenOff, 0, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        // After a write went: part of the Reset was made, whatever failed.
        {Fault::Refused, 1, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        {Fault::NotSent, 1, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        {Fault::NoAnswer, 1, "STRING_CAMERA_RESET_NOT_ANSWERED", "not known (no answer)"},
        {Fault::BrokenOff, 1, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        {Fault::Refused, 2, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        {Fault::NotSent, 2, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        {Fault::NoAnswer, 2, "STRING_CAMERA_RESET_NOT_ANSWERED", "not known (no answer)"},
        {Fault::BrokenOff, 2, "STRING_CAMERA_RESET_IN_PART", "not known (sent in part)"},
        // The camera leaves with it: the window goes with its device.
        {Fault::DeviceLeft, 0, nullptr, "not known (device left)"},
        {Fault::DeviceLeft, 1, nullptr, "not known (device left)"},
        {Fault::DeviceLeft, 2, nullptr, "not known (device left)"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(faultName(c.fault)) + " at write " + std::to_string(c.at + 1));
        // A departure takes the device along: each such case has one of its
        // own; the others share one.
        const bool leaves = c.fault == Fault::DeviceLeft;
        if (!view || leaves) {
            openPage(QStringLiteral("ORRESET%1").arg(++n));
            ASSERT_FALSE(HasFatalFailure());
        }
        const QString serial = camera.device->serialNumber();
        for (const Control &control : kControls)
            uvc->setCurrent(kUnit, control.selector, control.before);
        QPointer<QOVACameraSettingWindow> window = openWindow();
        ASSERT_TRUE(window);
        for (const Control &control : kControls)
            ASSERT_EQ(window->itemForControl(controlType(control))->slider()->value(), control.before);

        // What the camera holds once the Reset is over: the controls written
        // before the failure at their defaults, the rest as they were.
        const int written = c.fault == Fault::None ? 3 : c.at;
        const QString told = c.toastKey ? qtTrId(c.toastKey)
                                         : qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(QStringLiteral("Reset Bar"));
        const qsizetype logBefore = logText().size();
        testsupport::ToastRecorder toasts;
        reader::Heard heard;
        uvc->clearRequests();
        failWrite(uvc, c.fault, c.at);
        click(window->resetButton());
        // The end is told as it comes (the one toast it gives is checked
        // below, with what the window shows by then).
        ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); })) << "the Reset's end was not told";

        for (int i = 0; i < 3; ++i) {
            const Control &control = kControls[i];
            EXPECT_EQ(uvc->current(kUnit, control.selector), i < written ? control.byDefault : control.before)
                << control.name;
        }
        if (leaves) {
            unplug(serial);
            EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
            view = nullptr;
        } else {
            // After a failure the window reads its controls again, one per
            // turn, the power-line frequency last, then shows them; a Reset
            // the camera took reads nothing.
            if (c.fault != Fault::None)
                EXPECT_TRUE(waitUntil([&] { return readSinceReset(kPowerLineSelector); }))
                    << "the window's controls were not read again";
            ASSERT_TRUE(runPostedEvents());
            // It shows what the camera holds, not the defaults it showed as
            // Reset was pressed.
            for (int i = 0; i < 3; ++i) {
                const Control &control = kControls[i];
                const qint64 held = i < written ? control.byDefault : control.before;
                QOVACameraSettingItem *item = window->itemForControl(controlType(control));
                EXPECT_EQ(item->slider()->value(), held) << control.name;
                EXPECT_EQ(item->valueLabel()->stringValue().toStdString(), std::to_string(held)) << control.name;
            }
            EXPECT_TRUE(window->isVisible());
            if (c.at == 1)
                shot(mainWindow(), QStringLiteral("reset_end_%1").arg(&c - cases));
        }
        uvc->setFault({});
        ASSERT_TRUE(runPostedEvents());
        // Said once, in a toast under the device, and heard once.
        EXPECT_EQ(toasts.texts().join(QStringLiteral(" | ")).toStdString(), told.toStdString());
        EXPECT_EQ(heard.said().filter(told).size(), 1) << qPrintable(heard.transcript());

        const QString logged = logText().mid(logBefore);
        const QRegularExpression endLine(QStringLiteral("Picture reset of Reset Bar \\(%1\\): %2")
                                             .arg(QRegularExpression::escape(serial),
                                                  QRegularExpression::escape(QLatin1String(c.logEnd))));
        EXPECT_TRUE(logged.contains(endLine)) << qPrintable(logged.right(3000));

        if (!leaves) {
            QPointer<QOVACameraSettingWindow> guard(window);
            click(window->okButton());
            ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isVisible(); }));
        }
    }
}

// The Reset's end is the one thing told: the window's read of the controls
// after it, should it fail too, adds no toast of its own.
TEST_F(ResetEndsTest, AResetWhoseReadAgainFailsIsToldOnce)
{
    using namespace resetends;
    openPage(QStringLiteral("ORRESETREAD"));
    ASSERT_FALSE(HasFatalFailure());
    for (const Control &control : kControls)
        uvc->setCurrent(kUnit, control.selector, control.before);
    QPointer<QOVACameraSettingWindow> window = openWindow();
    ASSERT_TRUE(window);

    testsupport::ToastRecorder toasts;
    reader::Heard heard;
    uvc->clearRequests();
    // The Reset's first write gets no answer; then every read of the
    // controls after it is refused.
    auto afterWrite = std::make_shared<bool>(false);
    uvc->setFault([afterWrite](const platform::UsbSetup &setup) -> std::optional<platform::UsbError> {
        const uint8_t selector = uint8_t(setup.wValue >> 8);
        if (setup.bRequest == kSetCur && selector == kControls[0].selector && !*afterWrite) {
            *afterWrite = true;
            return platform::UsbError::Timeout;
        }
        if (*afterWrite && setup.bRequest == kGetCur)
            return platform::UsbError::Stall;
        return std::nullopt;
    });
    const QString readFailed = QStringLiteral("getCameraSettingData failure, reason is");
    const qsizetype logBefore = logText().size();
    // (A control the camera does not have is not read.)
    const QList<QOVACameraSettingModelRef> models = window->settingModelArray();
    const auto controls = std::count_if(models.begin(), models.end(),
                                        [](const QOVACameraSettingModelRef &m) { return m->isSupported(); });
    click(window->resetButton());
    // Every control's read has failed (one line each), and what they posted
    // has run.
    ASSERT_TRUE(waitUntil([&] { return logText().mid(logBefore).count(readFailed) >= controls; }))
        << "the window's controls were not all read again: " << logText().mid(logBefore).count(readFailed);
    uvc->setFault({});
    ASSERT_TRUE(runPostedEvents());
    const QString told = qtTrId("STRING_CAMERA_RESET_NOT_ANSWERED");
    EXPECT_EQ(toasts.texts().join(QStringLiteral(" | ")).toStdString(), told.toStdString());
    EXPECT_EQ(heard.said().filter(told).size(), 1) << qPrintable(heard.transcript());
    EXPECT_FALSE(heard.said().join(QLatin1Char(' ')).contains(qtTrId("NOTIFICATION_TIP_READ_FAILED")))
        << qPrintable(heard.transcript());
    EXPECT_TRUE(window->isVisible());
}

// A Reset with every control at its default already sends nothing and says
// that nothing needed to change.
TEST_F(ResetEndsTest, AResetWithNothingToChangeSaysSo)
{
    using namespace resetends;
    openPage(QStringLiteral("ORRESETNONE"));
    ASSERT_FALSE(HasFatalFailure());
    for (const Control &control : kControls)
        uvc->setCurrent(kUnit, control.selector, control.before);
    QPointer<QOVACameraSettingWindow> window = openWindow();
    ASSERT_TRUE(window);
    testsupport::ToastRecorder toasts;
    click(window->resetButton());
    ASSERT_TRUE(waitUntil([&] { return toasts.has(true, qtTrId("STRING_CAMERA_SETTINGS_RESET")); }));
    ASSERT_TRUE(runPostedEvents());

    // Every control is at its default now.
    toasts.clear();
    reader::Heard heard;
    uvc->clearRequests();
    click(window->resetButton());
    const QString told = qtTrId("STRING_CAMERA_RESET_NOTHING_TO_CHANGE");
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); })) << "a Reset with nothing to change said nothing";
    ASSERT_TRUE(runPostedEvents());
    EXPECT_EQ(toasts.texts().join(QStringLiteral(" | ")).toStdString(), told.toStdString());
    EXPECT_TRUE(toasts.has(true, told));
    EXPECT_EQ(heard.said().filter(told).size(), 1) << qPrintable(heard.transcript());
    for (const auto &request : uvc->requests())
        EXPECT_NE(request.setup.bRequest, kSetCur) << "a Reset with nothing to change wrote to the camera";
    for (const Control &control : kControls)
        EXPECT_EQ(uvc->current(kUnit, control.selector), control.byDefault) << control.name;
}

// A live write of the camera's controls that fails (a slider of the image
// window, a press on the pad) is told by what became of it: the camera's
// refusal as not saved, no answer or an unreadable one as a change the
// camera may have taken, nothing sent as such; one whose camera left says
// nothing of its own (the device's going is told as its page goes).
TEST_F(ResetEndsTest, AnImageSettingWriteIsToldByWhatBecameOfIt)
{
    using namespace resetends;
    openPage(QStringLiteral("ORWRITEENDS"));
    ASSERT_FALSE(HasFatalFailure());
    const Control &brightness = kControls[0];
    uvc->setCurrent(kUnit, brightness.selector, brightness.before);
    QPointer<QOVACameraSettingWindow> window = openWindow();
    ASSERT_TRUE(window);
    QSlider *slider = window->itemForControl(controlType(brightness))->slider();
    int to = int(brightness.before);
    for (const WriteCase &c : kWriteCases) {
        SCOPED_TRACE(faultName(c.fault));
        failWrite(uvc, c.fault, 0);
        checkWriteTold(c, "setCameraSettingData failure, reason is", [&] { slider->setSliderPosition(++to); });
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(ResetEndsTest, APadWriteIsToldByWhatBecameOfIt)
{
    using namespace resetends;
    camera = plugDevice(sim::Family::Vasko, "VAPADENDS", "V1.3.2");
    uvc = uvcOf(camera);
    ASSERT_TRUE(uvc);
    view = openCameraPage("VAPADENDS");
    ASSERT_TRUE(view);
    // The pad takes presses with group framing off.
    ASSERT_TRUE(waitUntil([&] { return view->trackingImageView()->imageName() == QLatin1String("icon-trackingOn"); }));
    view->updateWithGroupFraming(false, false);
    QOVACameraControlView *pad = view->controlView();
    for (const WriteCase &c : kWriteCases) {
        SCOPED_TRACE(faultName(c.fault));
        // The zoom's first write fails so (the pad reads the control's
        // capability before it writes: a write never sent fails there).
        auto spent = std::make_shared<bool>(false);
        uvc->setFault([spent, fault = c.fault](const platform::UsbSetup &setup) -> std::optional<platform::UsbError> {
            const uint8_t at = fault == Fault::NotSent ? kGetInfo : kSetCur;
            if (*spent || setup.bRequest != at || uint8_t(setup.wValue >> 8) != cameratest::kZoom)
                return std::nullopt;
            *spent = true;
            switch (fault) {
            case Fault::Refused: return platform::UsbError::Stall;
            case Fault::NoAnswer: return platform::UsbError::Timeout;
            case Fault::BrokenOff: return platform::UsbError::Other;
            case Fault::NotSent: return platform::UsbError::Stall;
            case Fault::DeviceLeft: return platform::UsbError::NoDevice;
            case Fault::None: break;
            }
            return std::nullopt;
        });
        checkWriteTold(c, "setZoomAbs failure, reason is", [&] { click(pad->zoomInButton()); });
        ASSERT_FALSE(HasFatalFailure());
    }
}
