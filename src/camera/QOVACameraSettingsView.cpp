/*
 * Builds and drives the camera page. It lays out the live preview, the pad, the preset panel, the
 * tracking icon and, when the product ID is "6e12", the three feature switches. It starts and
 * stops the capture source as the page is shown or hidden. Pad, preset and switch actions go to a
 * delegate whose lifetime is tracked when it is a QObject. Reads and writes of the advanced
 * settings are serialised through one control queue, so each reaches the delegate in the order it
 * was asked for.
 */
#include "QOVACameraSettingsView.h"

#include "QOVAAccessibility.h"

#include "QOVACameraControlQueue.h"
#include "QOVACameraDelegate.h"
#include "QOVACaptureSource.h"
#include "QOVAPreviewView.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVADialog.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "log/log.h"

#include <QJsonObject>

#include <QPointer>
#include <QHideEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>

#include <utility>

namespace {
// Width of the page in pixels; right-aligned widgets are placed from it. For example, the tracking
// icon sits at 619 - 24 - 42 = 553.
constexpr int kCameraPageWidth = 619;
constexpr int kCameraDividerBottom = 45;
// Camera control names in index order: a name's position is its control index, so "scanning-mode"
// is 0 and "brightness" is 18. Inserting or reordering entries renumbers every later control.
const char *const kControlNames[] = {
    "scanning-mode", "auto-exposure-mode", "auto-exposure-priority", "exposure-time-abs", "exposure-time-rel",
    "focus-abs", "focus-rel", "auto-focus", "iris-abs", "iris-rel", "zoom-abs", "zoom-rel", "pan-tilt-abs",
    "pan-tilt-rel", "roll-abs", "roll-rel", "privacy", "backlight-compensation", "brightness", "contrast", "gain",
    "power-line-frequency", "hue", "saturation", "sharpness", "gamma", "white-balance-temp",
    "auto-white-balance-temp", "white-balance-component", "auto-white-balance-component", "digital-multiplier",
    "digital-multiplier-limit", "auto-hue", "analog-video-standard", "analog-lock-status",
};

// The image settings of the advanced window, in its order; the last is the
// power-line frequency.
struct AdvanceSetting {
    // Key into controlMapping(), which gives the model its control type.
    const char *name;
    // Translation id passed to qtTrId for the label the window shows.
    const char *displayKey;
};
// Every name here is also in kControlNames, so no model built from this table gets the unknown
// index.
const AdvanceSetting kAdvanceSettings[] = {
    {"brightness", "STRING_BRIGHTNESS"},
    {"contrast", "STRING_CONTRAST"},
    {"hue", "STRING_HUM"},
    {"auto-hue", "STRING_AUTO_HUM"},
    {"saturation", "STRING_SATURATION"},
    {"sharpness", "STRING_SHARPNESS"},
    {"gamma", "STRING_GAMMA"},
    {"white-balance-temp", "STRING_WHITE_BALANCE_TEMP"},
    {"auto-white-balance-temp", "STRING_AUTO_WHITE_BALANCE_TEMP"},
    {"backlight-compensation", "STRING_BACKLIGHT_COMP"},
    {"gain", "STRING_GAIN"},
    {"exposure-time-abs", "STRING_EXPOSURE_TIME_ABS"},
    {"auto-exposure-mode", "STRING_AUTO_EXPOSURE_TIME_ABS"},
    {"power-line-frequency", "STRING_POWERLINE_FREQUENCY"},
};

// Builds a model from one table entry, named but with no value read yet. For example, "auto-hue"
// gets control type 32, its position in kControlNames.
QOVACameraSettingModelRef newSettingModel(const AdvanceSetting &setting)
{
    auto model = std::make_shared<QOVACameraSettingModel>();
    model->setName(QLatin1String(setting.name));
    model->setDisplayName(qtTrId(setting.displayKey));
    // An unknown name would give quint64(-1), which is -1 once cast to qint64.
    model->setControlType(qint64(QOVACameraSettingsView::controlIndexForString(model->name())));
    return model;
}
} // namespace

// m_productID is the last four characters of uniqueID (an ID ending "6e12" gives "6e12"). An ID
// shorter than four characters is taken whole.
QOVACameraSettingsView::QOVACameraSettingsView(const QString &uniqueID, QWidget *parent)
    : QOVADisplayBaseView(parent), m_uniqueID(uniqueID), m_productID(uniqueID.right(4))
{
    // The common layout must come first: layoutVasko deletes its preset view and moves the advance
    // button it created.
    layoutCommon();
    if (m_productID == QLatin1String("6e12"))
        layoutVasko();
    QOVA_LOG(INFO, UI, "creat video preview layer.");
    QOVA_LOG(INFO, UI, "Current Opterating System is %s", qUtf8Printable(QSysInfo::prettyProductName()));
    m_controlQueue = new QOVACameraControlQueue(this);
    // Created after the layout; startPreview tolerates a null source.
    m_source = QOVACaptureSource::create(m_uniqueID, this);
}

// Detaches this view as the window's delegate before deleting the window, so the window, while
// being torn down, has no delegate pointing back at a view that is being destroyed.
QOVACameraSettingsView::~QOVACameraSettingsView()
{
    if (m_settingWindow) {
        m_settingWindow->setSettingDelegate(nullptr);
        delete m_settingWindow.data();
    }
    stopPreview();
}

// A delegate that is also a QObject is watched through a QPointer. A delegate that is not a
// QObject is stored unwatched and trusted to outlive the view.
void QOVACameraSettingsView::setDelegate(QOVACameraDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject *>(delegate);
    m_delegateGuarded = m_delegateGuard != nullptr;
}

// Returns null once a watched delegate has been destroyed, so every caller's null check covers
// both "none set" and "already deleted".
QOVACameraDelegate *QOVACameraSettingsView::delegate() const
{
    if (m_delegateGuarded && !m_delegateGuard)
        return nullptr;
    return m_delegate;
}

// Built once on first use, from kControlNames, with indices 0, 1, 2 and so on in array order.
const QHash<QString, quint64> &QOVACameraSettingsView::controlMapping()
{
    static const QHash<QString, quint64> table = [] {
        QHash<QString, quint64> t;
        quint64 index = 0;
        for (const char *name : kControlNames)
            t.insert(QLatin1String(name), index++);
        return t;
    }();
    return table;
}

// The all-ones value marks an unknown name. Callers compare against it rather than against any
// real index.
quint64 QOVACameraSettingsView::controlIndexForString(const QString &name)
{
    return controlMapping().value(name, quint64(-1));
}

void QOVACameraSettingsView::layoutCommon()
{
    detailViewName()->setStringValue(qtTrId("STRING_CAMERA_CONTROL"));

    m_trackingImageView = new QOVAImageView(this);
    m_trackingImageView->setObjectName(QStringLiteral("trackingImageView"));
    m_trackingImageView->setImageName(QStringLiteral("icon-trackingOff"));
    // Read with its state, as its tool tip says it.
    m_trackingImageView->setAccessibleName(qtTrId("STRING_TRACKING_OFF"));
    m_trackingImageView->setToolTip(qtTrId("STRING_TRACKING_OFF"));
    // Right-aligned: x = 619 - 24 - 42 = 553, a 42 by 42 icon one pixel from the top.
    m_trackingImageView->setGeometry(kCameraPageWidth - 24 - 42, 1, 42, 42);
    m_trackingImageView->show();

    // Content starts 10 pixels below the divider: 45 + 10 = 55.
    const int top = kCameraDividerBottom + 10;
    m_noPreviewView = new QOVAImageView(this);
    m_noPreviewView->setObjectName(QStringLiteral("noPreviewView"));
    m_noPreviewView->setImageName(QStringLiteral("camera_no_preview"));
    // The placeholder shares the preview's rectangle. startPreview and showNoPreview switch
    // between the two by showing one and raising or hiding the other.
    m_noPreviewView->setGeometry(36, top, 400, 225);
    m_noPreviewView->show();

    m_previewView = new QOVAPreviewView(this);
    m_previewView->setObjectName(QStringLiteral("previewView"));
    m_previewView->setGeometry(36, top, 400, 225);
    m_previewView->hide();

    m_controlView = new QOVACameraControlView(this);
    m_controlView->setObjectName(QStringLiteral("controlView"));
    // Right-aligned beside the preview: x = 619 - 46 - 124 = 449.
    m_controlView->setGeometry(kCameraPageWidth - 46 - 124, top, 124, 225);
    m_controlView->setDelegate(this);
    m_controlView->setCameraControlViewEnable(true);
    m_controlView->show();

    m_presetView = new QOVAPresetView(this);
    m_presetView->setObjectName(QStringLiteral("presetView"));
    m_presetView->setGeometry(36, top + 225 + 24, 524, 64);
    m_presetView->setDelegate(this);
    m_presetView->setCameraPresetEnable(true);
    m_presetView->show();

    m_advanceButton = QOVAButton::linkButton(this, qtTrId("STRING_CAMERA_ADVANCED_SETTINGS"),
                                             fontWithSFProDisplay(13, 1));
    m_advanceButton->setObjectName(QStringLiteral("advanceButton"));
    // Below the preset view: 55 + 225 + 24 + 64 + 24 = 392.
    placeAdvanceButton(top + 225 + 24 + 64 + 24);
    m_advanceButton->show();
    connect(m_advanceButton, &QOVAButton::clicked, this, [this] { openAdvanceSetting(); });
}

void QOVACameraSettingsView::placeAdvanceButton(int top)
{
    m_advanceButton->setGeometry(36, top, 400, 36);
}

void QOVACameraSettingsView::layoutVasko()
{
    // The single preset view is replaced by the presets view. m_presetView is set to null, so
    // every later use of it, such as enabling buttons, becomes a no-op on this layout.
    delete m_presetView;
    m_presetView = nullptr;
    // Directly below the preview: 45 + 10 + 225 = 280.
    const int top = kCameraDividerBottom + 10 + 225;
    m_presetsView = new QOVAPresetsView(this);
    m_presetsView->setObjectName(QStringLiteral("presetsView"));
    m_presetsView->setGeometry(36, top, 516, 84);
    m_presetsView->setDelegate(this);
    m_presetsView->show();

    // Builds one row of label, switch and status label, and writes the new widgets into the
    // caller's member pointers through the reference parameters. Each switch sits at x = 36 + 150
    // + 50 = 236, centred vertically in the 36-pixel row.
    auto makeRow = [this](const char *key, int rowTop, QOVALabel *&title, ITSwitch *&sw, QOVALabel *&status,
                          void (QOVACameraDelegate::*operation)(bool)) {
        title = new QOVALabel(this);
        title->setFont(systemFontOfSize(13));
        title->setTextColor(colorWithString(QStringLiteral("2e2e2e"), 1.0));
        title->setStringValue(qtTrId(key));
        title->setGeometry(36, rowTop, 150, 36);
        title->show();
        sw = new ITSwitch(this);
        sw->setTintColor(colorWithString(QStringLiteral("0077bd"), 1.0));
        sw->setGeometry(36 + 150 + 50, rowTop + (36 - 18) / 2, 38, 18);
        sw->show();
        QOVAAccessibility::setLabel(sw, title);
        status = new QOVALabel(this);
        status->setFont(fontWithSFProDisplay(13, 1));
        status->setTextColor(colorWithString(QStringLiteral("2e2e2e"), 1.0));
        // Empty until the device's value is read.
        status->setGeometry(sw->geometry().right() + 1 + 8, rowTop, 80, 36);
        status->show();
        // Local copies are captured because sw and status are references to members. The lambda
        // must hold the widgets themselves, not those references.
        ITSwitch *target = sw;
        QOVALabel *label = status;
        // A user toggle updates the status text at once and then calls the row's delegate
        // operation with the new state. Nothing is sent when there is no delegate or it has gone.
        connect(sw, &ITSwitch::triggered, this, [this, target, label, operation] {
            const bool on = target->checked();
            label->setStringValue(qtTrId(on ? "STRING_ON" : "STRING_OFF"));
            if (QOVACameraDelegate *d = delegate())
                (d->*operation)(on);
        });
    };
    // The first row starts 18 pixels below the presets view: 280 + 84 + 18 = 382. The rows follow
    // at 418 and 454.
    int rowTop = top + 84 + 18;
    makeRow("STRING_SKIN_ENHANCEMENT", rowTop, m_skinEnhLabel, m_skinEnhSwitch, m_skinEnhStatusLabel,
            &QOVACameraDelegate::setSkinEnhancement);
    m_skinEnhSwitch->setObjectName(QStringLiteral("skinEnhSwitch"));
    rowTop += 36;
    makeRow("STRING_WIDE_DYNAMIC_RANGE", rowTop, m_wideDynamicRangeLabel, m_wideDynamicRangeSwitch,
            m_wideDynamicRangeStatusLabel, &QOVACameraDelegate::setWideDynamicRange);
    m_wideDynamicRangeSwitch->setObjectName(QStringLiteral("wideDynamicRangeSwitch"));
    rowTop += 36;
    makeRow("STRING_PARTICIPANT_COUNT", rowTop, m_participantLabel, m_participantSwitch, m_participantStatusLabel,
            &QOVACameraDelegate::setParticipantCount);
    m_participantSwitch->setObjectName(QStringLiteral("participantSwitch"));
    // Registers the three switches with the read gate under ExtensionFeatureRead, so they wait for
    // that read as the header's Read enum describes.
    holdUntilRead({m_skinEnhSwitch, m_wideDynamicRangeSwitch, m_participantSwitch}, ExtensionFeatureRead);
    // The switch in the last row spans y 463 to 480, so the button goes to 480 + 1 + 18 = 499.
    placeAdvanceButton(m_participantSwitch->geometry().bottom() + 1 + 18);
}

// ------------------------------------------------------------- preview

void QOVACameraSettingsView::handleDisplayViewEvent()
{
    // Base handling first, then the preview is started before anything is asked of the device.
    QOVADisplayBaseView::handleDisplayViewEvent();
    QOVA_LOG(INFO, UI, "Handle Camrea Settings View Event");
    startPreview();
    QOVACameraDelegate *d = delegate();
    if (!d)
        return;
    // Controls are refreshed for every product. The extra request depends on the product ID, and
    // other IDs get none.
    d->updateUVCControls();
    if (m_productID == QLatin1String("6e12"))
        d->getCameraExtensionFeature();
    else if (m_productID == QLatin1String("6e17"))
        d->getCameraAutoTrackingStatus();
}

void QOVACameraSettingsView::cancelDisplayViewEvent()
{
    QOVADisplayBaseView::cancelDisplayViewEvent();
    QOVA_LOG(INFO, UI, "Cancel Camrea Settings View Event");
    stopPreview();
}

// Stops only the preview; the capture source itself is kept for the next show.
void QOVACameraSettingsView::hideEvent(QHideEvent *event)
{
    // Off screen the camera is left free for other programs.
    QOVADisplayBaseView::hideEvent(event);
    stopPreview();
}

void QOVACameraSettingsView::startPreview()
{
    if (!m_source)
        return;
    // setupResult is checked again after start(), since starting can change it. The preview is
    // shown only if the source is still usable afterwards; otherwise the code falls through to the
    // other cases.
    if (m_source->setupResult() == QOVACaptureSource::Usable) {
        // The frame callback holds a QPointer, so frames that arrive after the preview widget is
        // gone are dropped.
        m_source->start([view = QPointer<QOVAPreviewView>(m_previewView)](const QImage &frame) {
            if (view)
                view->showFrame(frame);
        });
        if (m_source->setupResult() == QOVACaptureSource::Usable) {
            m_previewView->show();
            m_previewView->raise();
            return;
        }
    }
    if (m_source->setupResult() == QOVACaptureSource::NotAuthorized) {
        // After the page's own requests, as a later turn of the event loop.
        if (!m_alertPending && !m_permissionAlert) {
            m_alertPending = true;
            QTimer::singleShot(0, this, [this] {
                m_alertPending = false;
                // The page may have been hidden before the timer fires; the alert is then skipped.
                if (isVisible())
                    showPermissionAlert();
            });
        }
        return;
    }
    showNoPreview();
}

void QOVACameraSettingsView::showPermissionAlert()
{
    // One button: on Linux no settings panel of the desktop gives a program
    // a camera's video node. The rule that gives the logged-in user the
    // device's nodes does, and the log says which.
    QOVA_LOG(WARNING, UI,
             "The camera's video node cannot be opened: install the udev rule "
             "\"70-orvalinde.rules\" and plug the camera again.");
    auto *alert = new QMessageBox(window());
    // The box deletes itself when closed, which also clears the m_permissionAlert QPointer and
    // lets a later start show a new alert.
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    m_permissionAlert = alert;
    alert->setIcon(QMessageBox::Critical);
    alert->setText(qtTrId("Zentaro Orvalinde doesn't have permission to use the camera, please change privacy settings"));
    QPushButton *cancel = alert->addButton(qtTrId("STRING_CANCEL"), QMessageBox::RejectRole);
    alert->setEscapeButton(cancel);
    alert->setDefaultButton(cancel);
    alert->adjustSize();
    // The position is set by hand only when the compositor does not place windows itself.
    if (QWidget *main = window(); main && !QOVADialog::compositorPlacesWindows()) {
        const QRect frame = main->frameGeometry();
        alert->move(frame.x() + (820 - alert->width()) / 2, frame.y() + height() / 2);
    }
    QOVADialog::openModal(alert, QOVADialog::Frame::Titled);
}

void QOVACameraSettingsView::showNoPreview()
{
    QOVA_LOG(ERROR, UI, "Unable to capture media");
    m_previewView->hide();
    m_noPreviewView->show();
}

void QOVACameraSettingsView::stopPreview()
{
    // Calls stop only while the source is running, so repeated calls from hiding, cancelling and
    // destruction do nothing after the first.
    if (m_source && m_source->isRunning())
        m_source->stop();
}

bool QOVACameraSettingsView::isPreviewRunning() const
{
    return m_source && m_source->isRunning();
}

// ------------------------------------------------------------- updates

void QOVACameraSettingsView::updateWithGroupFraming(bool groupFraming, bool)
{
    // The second argument is unused; only group framing sets the icon and the enabled state.
    const QString state = qtTrId(groupFraming ? "STRING_TRACKING_ON" : "STRING_TRACKING_OFF");
    // std::exchange returns the old flag, so the first call never counts as a change. Later calls
    // count only when the text differs from the accessible name set before. For example, off, then
    // off, then on gives announcements only for the third call.
    const bool changed = std::exchange(m_groupFramingKnown, true) && m_trackingImageView->accessibleName() != state;
    m_trackingImageView->setImageName(groupFraming ? QStringLiteral("icon-trackingOn")
                                                   : QStringLiteral("icon-trackingOff"));
    m_trackingImageView->setToolTip(state);
    m_trackingImageView->setAccessibleName(state);
    // A change on screen is said: it turns the pad and the presets on or off.
    if (changed && isVisible())
        QOVAAccessibility::announce(this, state);
    // The pad, and the preset panel of the matching product, are disabled while group framing is
    // on.
    m_controlView->setCameraControlViewEnable(!groupFraming);
    if (m_productID == QLatin1String("6e17") && m_presetView)
        m_presetView->setCameraPresetEnable(!groupFraming);
    else if (m_productID == QLatin1String("6e12") && m_presetsView)
        m_presetsView->setCameraPresetEnable(!groupFraming);
}

// A no-op on layouts without the switch rows, where the switch pointers are null.
void QOVACameraSettingsView::setSwitch(ITSwitch *sw, QOVALabel *status, bool on)
{
    if (!sw)
        return;
    // Blocks the switch's signals while its state is set from a device value, so that setting it
    // does not reach the delegate through any signal the switch emits.
    QSignalBlocker block(sw);
    sw->setChecked(on);
    status->setStringValue(qtTrId(on ? "STRING_ON" : "STRING_OFF"));
}

void QOVACameraSettingsView::updateCameraExtensionFeatureUI(bool skinEnhancement, bool wdr, bool participantCount)
{
    // Takes the stored record for this read, overwrites the three fields and hands it back to the
    // read gate, which shows it through showRecord.
    QJsonObject fields = record(ExtensionFeatureRead);
    fields.insert(QStringLiteral("skin_enhancement"), skinEnhancement);
    fields.insert(QStringLiteral("wide_dynamic_range"), wdr);
    fields.insert(QStringLiteral("participant_count"), participantCount);
    confirmRecord(fields, ExtensionFeatureRead);
}

// Only ExtensionFeatureRead is handled; other read ids are ignored.
void QOVACameraSettingsView::showRecord(int read)
{
    if (read != ExtensionFeatureRead)
        return;
    for (ITSwitch *sw : {m_skinEnhSwitch, m_wideDynamicRangeSwitch, m_participantSwitch}) {
        if (sw)
            sw->showNoValue();
    }
    const QJsonObject fields = record(read);
    // A field missing from the record reads as false.
    updateSkinEnhancementUI(fields.value(QStringLiteral("skin_enhancement")).toBool());
    updateWideDynamicRangeUI(fields.value(QStringLiteral("wide_dynamic_range")).toBool());
    updateParticipantCountUI(fields.value(QStringLiteral("participant_count")).toBool());
}

// Blanks the status text and clears every switch position, so a failed read shows nothing rather
// than a stale value.
void QOVACameraSettingsView::showUnread(int read)
{
    if (read != ExtensionFeatureRead)
        return;
    for (QOVALabel *status : {m_skinEnhStatusLabel, m_wideDynamicRangeStatusLabel, m_participantStatusLabel}) {
        if (status)
            status->setStringValue(QString());
    }
    // Not read: no position is shown, not even a greyed one.
    for (ITSwitch *sw : {m_skinEnhSwitch, m_wideDynamicRangeSwitch, m_participantSwitch}) {
        if (sw)
            sw->showNoValue();
    }
}

void QOVACameraSettingsView::updateSkinEnhancementUI(bool on) { setSwitch(m_skinEnhSwitch, m_skinEnhStatusLabel, on); }
void QOVACameraSettingsView::updateWideDynamicRangeUI(bool on)
{
    setSwitch(m_wideDynamicRangeSwitch, m_wideDynamicRangeStatusLabel, on);
}
void QOVACameraSettingsView::updateParticipantCountUI(bool on)
{
    setSwitch(m_participantSwitch, m_participantStatusLabel, on);
}
// False on layouts without the switch, as for the other two getters.
bool QOVACameraSettingsView::getSkinEnhSwitchStatus() const { return m_skinEnhSwitch && m_skinEnhSwitch->checked(); }
bool QOVACameraSettingsView::getWdrSwitchStatus() const
{
    return m_wideDynamicRangeSwitch && m_wideDynamicRangeSwitch->checked();
}
bool QOVACameraSettingsView::getPartCountSwitchStatus() const
{
    return m_participantSwitch && m_participantSwitch->checked();
}

// ------------------------------------------------------- pad and presets

void QOVACameraSettingsView::cameraControlZoomIn() { if (auto *d = delegate()) d->setZoomAbs(true); }
void QOVACameraSettingsView::cameraControlZoomOut() { if (auto *d = delegate()) d->setZoomAbs(false); }
// For the pad, the first argument is true for left and right and false for up and down. The second
// is true for right and up.
void QOVACameraSettingsView::cameraControlLeft() { if (auto *d = delegate()) d->setPanTiltAbs(true, false); }
void QOVACameraSettingsView::cameraControlRight() { if (auto *d = delegate()) d->setPanTiltAbs(true, true); }
void QOVACameraSettingsView::cameraControlUp() { if (auto *d = delegate()) d->setPanTiltAbs(false, true); }
void QOVACameraSettingsView::cameraControlDown() { if (auto *d = delegate()) d->setPanTiltAbs(false, false); }

void QOVACameraSettingsView::savePreset(quint64 index)
{
    if (auto *d = delegate())
        d->setCameraPreset(index, QStringLiteral("save"));
}

// Prefers the presets view when it exists. If neither panel exists, it falls back to the
// translated numbered label filled in with the index.
QString QOVACameraSettingsView::presetName(quint64 index) const
{
    const QOVAPresetPanelBase *panel =
        m_presetsView ? static_cast<const QOVAPresetPanelBase *>(m_presetsView) : m_presetView;
    return panel ? panel->presetName(index) : qtTrId("STRING_PRESET_NUMBER").arg(index);
}

void QOVACameraSettingsView::restorePreset(quint64 index)
{
    if (auto *d = delegate())
        d->setCameraPreset(index, QStringLiteral("restore"));
}

// ---------------------------------------------------- advanced settings

QList<QOVACameraSettingModelRef> QOVACameraSettingsView::getAllAdvanceSettings() const
{
    // Returns new models on every call, so reads into one list never touch another.
    QList<QOVACameraSettingModelRef> list;
    for (const AdvanceSetting &setting : kAdvanceSettings)
        list << newSettingModel(setting);
    return list;
}

void QOVACameraSettingsView::openAdvanceSetting()
{
    // Re-entry is refused while reads are queued or a window is open.
    if (m_openingAdvanceSetting || (m_settingWindow && m_settingWindow->isOpen()))
        return;
    // Preset buttons stay disabled until the window closes (settingWindowClosed) or opening is
    // abandoned below.
    if (m_presetView)
        m_presetView->disableButtons();
    QOVACameraDelegate *d = delegate();
    if (!d) {
        // Nothing can be read, and nothing opens.
        if (m_presetView)
            m_presetView->enableButtons();
        return;
    }
    m_openingAdvanceSetting = true;
    // Shared between the read tasks and the final task, so the models filled in by
    // getCameraSettingData are the same objects the window receives.
    auto list = std::make_shared<QList<QOVACameraSettingModelRef>>(getAllAdvanceSettings());
    for (const QOVACameraSettingModelRef &model : *list) {
        QPointer<QOVACameraSettingsView> self(this);
        m_controlQueue->enqueue([self, model] {
            if (!self)
                return;
            if (QOVACameraDelegate *dd = self->delegate())
                dd->getCameraSettingData(model);
        });
    }
    // Queued after every read, so the window opens only once all the reads have run.
    m_controlQueue->enqueue([this, list] {
        m_openingAdvanceSetting = false;
        // Opening is abandoned if the page was hidden or the delegate vanished while the reads
        // ran. The preset buttons are released again in that case.
        if (!isVisible() || !delegate()) {
            // The page went while the settings were read.
            if (m_presetView)
                m_presetView->enableButtons();
            return;
        }
        auto *window = new QOVACameraSettingWindow();
        m_settingWindow = window;
        window->setSettingModelArray(*list);
        window->setSettingDelegate(this);
        if (QOVACameraDelegate *d = delegate())
            d->resetControlMade(window->resetButton());
        window->show();
    });
}

// Does nothing unless a settings window is open.
void QOVACameraSettingsView::settingWindowResetTaken()
{
    if (m_settingWindow && m_settingWindow->isOpen())
        m_settingWindow->showResetTaken();
}

void QOVACameraSettingsView::readSettingWindowAgain()
{
    // Guarded pointer: a window closed and deleted while the reads are queued makes each remaining
    // task return early.
    QPointer<QOVACameraSettingWindow> window = m_settingWindow;
    if (!window || !window->isOpen())
        return;
    QPointer<QOVACameraSettingsView> self(this);
    // Rereads the window's own models in place, then shows them in a final queued task.
    for (const QOVACameraSettingModelRef &model : window->settingModelArray()) {
        m_controlQueue->enqueue([self, window, model] {
            if (!self || !window)
                return;
            if (QOVACameraDelegate *d = self->delegate())
                d->readCameraSettingDataAfterReset(model);
        });
    }
    m_controlQueue->enqueue([window] {
        if (window)
            window->showSettingModels();
    });
}

void QOVACameraSettingsView::setCameraSettingData(const QOVACameraSettingModelRef &model)
{
    if (!model)
        return;
    // The record as it is now: a drag changes it again before this write
    // goes out, and every value it passed through is written in order.
    auto snapshot = std::make_shared<QOVACameraSettingModel>(*model);
    QPointer<QOVACameraSettingsView> self(this);
    m_controlQueue->enqueue([self, model = std::move(snapshot)] {
        if (!self)
            return;
        if (QOVACameraDelegate *d = self->delegate())
            d->setCameraSettingData(model);
    });
}

// Behind the writes before them, as the window's other writes.
void QOVACameraSettingsView::resetCameraSettingData(const QList<QOVACameraSettingModelRef> &models)
{
    // Each model is copied so that edits made after this call do not change what is written.
    QList<QOVACameraSettingModelRef> snapshots;
    for (const QOVACameraSettingModelRef &model : models)
        snapshots << std::make_shared<QOVACameraSettingModel>(*model);
    QPointer<QOVACameraSettingsView> self(this);
    m_controlQueue->enqueue([self, snapshots] {
        if (QOVACameraDelegate *d = self ? self->delegate() : nullptr)
            d->resetCameraSettingData(snapshots);
    });
}

// Copied for the same reason as in setCameraSettingData, and queued behind earlier writes.
void QOVACameraSettingsView::setPowerLineFrequency(const QOVACameraSettingModelRef &model)
{
    if (!model)
        return;
    auto snapshot = std::make_shared<QOVACameraSettingModel>(*model);
    QPointer<QOVACameraSettingsView> self(this);
    m_controlQueue->enqueue([self, snapshot] {
        if (QOVACameraDelegate *d = self ? self->delegate() : nullptr)
            d->setPowerLineFrequency(snapshot);
    });
}

// Pairs with the disableButtons call in openAdvanceSetting. It does nothing on the layout that has
// no single preset view.
void QOVACameraSettingsView::settingWindowClosed()
{
    if (m_presetView)
        m_presetView->enableButtons();
}
