/*
 * Builds the tracking settings page and keeps its pop-ups in step with three device reads:
 * tracking settings, camera movement and maximum zoom. The constructor lays out the rows, hides
 * the last two on older firmware and holds the controls until their reads arrive. Showing the page
 * sends the three reads through runSpaced on m_showingReads. The controller's replies are stored
 * through confirmRecord and come back as showRecord, which selects the device's values and forgets
 * earlier picks. m_chosen records which pop-ups the user picked from, and clickSaveButton merges
 * those picks with the stored records before sending up to three writes, spaced on m_save.
 */
#include "QOVACameraTrackingView.h"

#include "QOVAAccessibility.h"

#include "QOVACameraTrackingDelegate.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVADeviceModel.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVARequestWatch.h"
#include "log/log.h"

#include <QJsonObject>
#include "platform/TimeScale.h"

#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

#include <cstdlib>

namespace {
// Bottom of the page's title divider; the first row starts 16 px below it, at y 61.
constexpr int kTrackingDividerBottom = 45;
// Gap between consecutive requests, passed through platform::scaledMs before use.
constexpr int kTrackingStepMs = 10;

QString trackingText(const char *key) { return qtTrId(key); }
// The pop-up titles of a maximum zoom level and of a camera movement.
QString zoomTitle(int level) { return QStringLiteral("%1x").arg(level); }
// True maps to the auto-pan title and false to the cut title; showRecord compares this title with
// the pop-up's items, and clickSaveButton maps the picked title back.
QString smoothTitle(bool smooth) { return trackingText(smooth ? "STRING_AUTO_PAN" : "STRING_CUT"); }

QString currentVersionText()
{
    // Read again at each Save, so the text tested there is the device's current one, while
    // m_currVersion keeps the number scanned at construction.
    return QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion();
}
} // namespace

QOVACameraTrackingView::QOVACameraTrackingView(const QString &productID, QWidget *parent)
    : QOVADisplayBaseView(parent), m_productID(productID)
{
    detailViewName()->setStringValue(trackingText("STRING_CAMERA_TRACKING"));
    const QString version = currentVersionText();
    m_currVersion = scanVersion(version);
    setupCameraTrackingUI();
    // makePopUp selected item 0 in both pop-ups, so these start as "2x" and the auto-pan title
    // until showRecord replaces them with the device's values.
    m_deviceZoomTitle = m_maximumZoomButton->titleOfSelectedItem();
    m_deviceSmoothTitle = m_smoothTrackingButton->titleOfSelectedItem();
    // Decided once, here: on older firmware the zoom and movement rows stay hidden for the page's
    // life.
    if (!hasFullLayout(version, m_currVersion))
        setUPOldFWUI();
    // All five pop-ups and Save are held through the read gate; the zoom and movement pop-ups get
    // a second hold tied to their own reads, which are answered apart from the tracking settings.
    holdUntilRead({m_trackingModeButton, m_trackingSpeedButton, m_framingSizeButton, m_maximumZoomButton,
                   m_smoothTrackingButton, m_saveButton});
    holdUntilRead({m_smoothTrackingButton}, SmoothTrackingRead);
    holdUntilRead({m_maximumZoomButton}, MaximumZoomRead);
    // Nothing read yet: no value is shown.
    for (int read : {TrackingSettingsRead, SmoothTrackingRead, MaximumZoomRead})
        showUnread(read);
}

double QOVACameraTrackingView::scanVersion(const QString &version)
{
    static const QString allowed = QStringLiteral("0123456789.");
    int start = 0;
    // Skips any prefix, such as the V of "V1.29"; a text with no digit or full stop moves start to
    // the end, leaving an empty run and a result of 0.
    while (start < version.size() && !allowed.contains(version.at(start)))
        ++start;
    int end = start;
    while (end < version.size() && allowed.contains(version.at(end)))
        ++end;
    const QByteArray run = version.mid(start, end - start).toLatin1();
    if (run.isEmpty())
        return 0.0;
    // Single precision on purpose: V1.29 reads as 1.2899999..., below 1.29.
    const float number = std::strtof(run.constData(), nullptr);
    // strtof stops at the first character it cannot use, so "1.2.3" yields 1.2.
    return double(number);
}

bool QOVACameraTrackingView::hasFullLayout(const QString &version, double number)
{
    // A V-prefixed text needs 1.29 or more, and any other text needs 1.19. Example: "1.20" scans
    // to about 1.2, which passes the second test.
    if (version.startsWith(QLatin1Char('V')))
        return number >= 1.29;
    return number >= 1.19;
}

void QOVACameraTrackingView::setDelegate(QOVACameraTrackingDelegate *delegate)
{
    m_delegate = delegate;
    // A delegate that is also a QObject is tracked by QPointer, so its deletion is noticed; a
    // plain interface pointer is not tracked, and m_delegateGuarded stays false.
    m_delegateGuard = dynamic_cast<QObject *>(delegate);
    m_delegateGuarded = m_delegateGuard != nullptr;
}

QOVACameraTrackingDelegate *QOVACameraTrackingView::delegate() const
{
    // Once a tracked delegate is deleted the guard reads null, and no call reaches the stale
    // m_delegate.
    if (m_delegateGuarded && !m_delegateGuard)
        return nullptr;
    return m_delegate;
}

void QOVACameraTrackingView::setupCameraTrackingUI()
{
    const QFont captionFont = fontWithSFProDisplay(13, 1);
    auto makeCaption = [&](const char *name, const char *key) {
        auto *label = new QOVALabel(this);
        label->setObjectName(QLatin1String(name));
        label->setFont(captionFont);
        label->setStringValue(trackingText(key));
        label->show();
        return label;
    };
    auto makePopUp = [&](const char *name, const QStringList &titles) {
        auto *popUp = new QOVAPopUpButton(this);
        popUp->setObjectName(QLatin1String(name));
        popUp->addItemsWithTitles(titles);
        popUp->setFontWithString(QStringLiteral("2e2e2e"), 1.0, 13, 1);
        // Item 0 is selected so every pop-up starts with a title; the constructor reads the zoom
        // and movement titles before any value arrives.
        popUp->selectItemAtIndex(0);
        popUp->show();
        return popUp;
    };

    m_trackingModeLabel = makeCaption("trackingModeLabel", "STRING_CAMERA_TRACKING_MODE");
    m_trackingSpeedLabel = makeCaption("trackingSpeedLabel", "STRING_TRACKING_SPEED");
    m_framingSizeLabel = makeCaption("framingSizeLabel", "STRING_FRAMING_SIZE");
    m_maximumZoomLabel = makeCaption("maximumZoomLabel", "STRING_TRACKING_FRAME");
    m_smoothTrackingLabel = makeCaption("smoothTrackingLabel", "STRING_CAMERA_MOVEMENT");

    m_trackingModeButton = makePopUp("trackingModeButton", {trackingText("STRING_FRAME_GROUP"), trackingText("STRING_OFF"),
                                                            trackingText("STRING_FRAME_SPEAKER")});
    m_trackingSpeedButton = makePopUp("trackingSpeedButton", {trackingText("STRING_NORMAL"), trackingText("STRING_SLOW"),
                                                              trackingText("STRING_FAST")});
    m_framingSizeButton = makePopUp("framingSizeButton", {trackingText("STRING_MEDIUM"), trackingText("STRING_TIGHT"),
                                                          trackingText("STRING_WIDE")});
    m_maximumZoomButton = makePopUp("maximumZoomButton", {QStringLiteral("2x"), QStringLiteral("3x"),
                                                          QStringLiteral("4x")});
    m_smoothTrackingButton = makePopUp("smoothTrackingButton", {trackingText("STRING_AUTO_PAN"), trackingText("STRING_CUT")});

    // Captions 170 x 36 at x 36, pop-ups 200 x 24 at x 220 centred on them.
    auto placeRow = [](QOVALabel *caption, QOVAPopUpButton *popUp, int top) {
        caption->setGeometry(36, top, 170, 36);
        popUp->setGeometry(220, top + (36 - 24) / 2, 200, 24);
        // The caption becomes the pop-up's accessible label.
        QOVAAccessibility::setLabel(popUp, caption);
    };
    // Rows step 36 px from y 61, giving 61, 97, 133 and 169. Each pop-up sits 6 px lower, which
    // centres its 24 px in the 36 px caption.
    int top = kTrackingDividerBottom + 16;
    placeRow(m_trackingModeLabel, m_trackingModeButton, top);
    top += 36;
    placeRow(m_trackingSpeedLabel, m_trackingSpeedButton, top);
    top += 36;
    placeRow(m_framingSizeLabel, m_framingSizeButton, top);
    top += 36;
    placeRow(m_maximumZoomLabel, m_maximumZoomButton, top);
    // The camera movement caption sits right under the tracking frame pop-up.
    top = m_maximumZoomButton->geometry().bottom() + 1;
    placeRow(m_smoothTrackingLabel, m_smoothTrackingButton, top);

    m_saveButton = new QOVAButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setQovaButtonType(1);
    m_saveButton->setTextString(trackingText("STRING_SAVE"));
    m_saveButton->setTextFont(fontWithSFProDisplay(13, 1));
    m_saveButton->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    // The movement caption spans 199 to 234, so Save lands at y 259, 24 px below the last row.
    m_saveButton->setGeometry(36, m_smoothTrackingLabel->geometry().bottom() + 1 + 24, 88, 24);
    m_saveButton->show();

    // A pop-up the user picked from contributes its value to Save; the
    // others send back what the device reported.
    connect(m_trackingModeButton, &QOVAPopUpButton::chosen, this, [this] {
        // Only the tracking mode also changes which dependent pop-ups are enabled.
        m_chosen.insert(m_trackingModeButton);
        handleTrackingModePopBtn();
    });
    for (QOVAPopUpButton *popUp :
         {m_trackingSpeedButton, m_framingSizeButton, m_maximumZoomButton, m_smoothTrackingButton})
        connect(popUp, &QOVAPopUpButton::chosen, this, [this, popUp] {
            m_chosen.insert(popUp);
            updateSaveButton();
        });
    connect(m_saveButton, &QOVAButton::clicked, this, [this] { clickSaveButton(); });
}

void QOVACameraTrackingView::setUPOldFWUI()
{
    m_maximumZoomLabel->hide();
    m_maximumZoomButton->hide();
    m_smoothTrackingLabel->hide();
    m_smoothTrackingButton->hide();
    // Save moves up under the framing row: that caption ends at 168, so Save sits at 193.
    m_saveButton->setGeometry(36, m_framingSizeLabel->geometry().bottom() + 1 + 24, 88, 24);
}

void QOVACameraTrackingView::paintEvent(QPaintEvent *event)
{
    QOVADisplayBaseView::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0xff, 0xff, 0xff));
}

void QOVACameraTrackingView::runSpaced(QOVAActionLine &line, QList<std::function<void()>> steps)
{
    // Starting a new action on the line makes any earlier ticket of that line stale, which drops
    // that action's pending steps.
    runSpaced(line.start(), std::move(steps));
}

void QOVACameraTrackingView::runSpaced(const QOVAActionTicket &ticket, QList<std::function<void()>> steps)
{
    if (steps.isEmpty())
        return;
    // The ticket goes stale once its line starts another action or is stopped; the remaining steps
    // are then logged and discarded, never run later.
    if (!ticket.isCurrent()) {
        QOVA_LOG(INFO, UI, "Camera tracking: %d request(s) of an earlier showing or Save not sent (left, or "
                           "replaced by the next)", int(steps.size()));
        return;
    }
    // The first step runs at once, and the rest re-enter after the delay with the same ticket, so
    // each later step checks staleness again. Example: three reads go out at 0, 10 and 20 ms
    // (scaled); leaving the page at 5 ms drops the last two.
    std::function<void()> first = steps.takeFirst();
    first();
    if (steps.isEmpty())
        return;
    // The later steps belong to the same wait as the first: a page's reads
    // keep its progress indicator turning until the last is answered.
    QPointer<QOVACameraTrackingView> self(this);
    // self covers the view being deleted before the timer fires. The list is captured by value, so
    // each hop carries only the steps still pending.
    QTimer::singleShot(platform::scaledMs(kTrackingStepMs), this,
                       QOVARequestWatch::deferred([self, ticket, steps] {
                           if (self)
                               self->runSpaced(ticket, steps);
                       }));
}

void QOVACameraTrackingView::handleDisplayViewEvent()
{
    QOVADisplayBaseView::handleDisplayViewEvent();
    // The three reads go out in this order, even on old firmware.
    QList<std::function<void()>> steps;
    // Each step fetches the delegate when it runs, so a delegate deleted between steps is skipped
    // rather than called.
    steps << [this] { if (auto *d = delegate()) d->getAutoTrackingStatus(); }
          << [this] { if (auto *d = delegate()) d->getSmoothTrackingStatus(); }
          << [this] { if (auto *d = delegate()) d->getMaximumZoomLevel(); };
    runSpaced(m_showingReads, steps);
}

void QOVACameraTrackingView::cancelDisplayViewEvent()
{
    // The reads of a page left are not sent; a Save goes on.
    m_showingReads.stop();
    QOVADisplayBaseView::cancelDisplayViewEvent();
}

void QOVACameraTrackingView::setDependentsEnabled(bool enabled)
{
    for (QOVAPopUpButton *popUp :
         {m_trackingSpeedButton, m_framingSizeButton, m_maximumZoomButton, m_smoothTrackingButton})
        allow(popUp, enabled);
}

void QOVACameraTrackingView::applyTrackingMode()
{
    const QString title = m_trackingModeButton->titleOfSelectedItem();
    // A title that matches none of the three, such as the empty title of an unread pop-up, leaves
    // the dependents as they were.
    if (title == trackingText("STRING_FRAME_GROUP") || title == trackingText("STRING_FRAME_SPEAKER"))
        setDependentsEnabled(true);
    else if (title == trackingText("STRING_OFF"))
        setDependentsEnabled(false);
}

void QOVACameraTrackingView::handleTrackingModePopBtn()
{
    applyTrackingMode();
    updateSaveButton();
}

void QOVACameraTrackingView::updateSaveButton()
{
    // Any pick enables Save, even one that reselects the value already shown; only showRecord for
    // the tracking settings turns it off again.
    allow(m_saveButton, true);
}

void QOVACameraTrackingView::updateCameraTrackingUI(bool groupFraming, bool talkerTracking,
                                                    const QString &trackingSpeed, const QString &framingSize)
{
    // The keys stored here are the ones showRecord and clickSaveButton read back through record().
    confirmRecord(QJsonObject{{QStringLiteral("group_framing"), groupFraming},
                              {QStringLiteral("talker_tracking"), talkerTracking},
                              {QStringLiteral("tracking_speed"), trackingSpeed},
                              {QStringLiteral("framing_size"), framingSize}},
                  TrackingSettingsRead);
}

void QOVACameraTrackingView::updateMaximumZoom(int level)
{
    confirmRecord(QJsonObject{{QStringLiteral("zoom_level"), level}}, MaximumZoomRead);
}

void QOVACameraTrackingView::updateSmoothTrackingStatus(bool smooth)
{
    confirmRecord(QJsonObject{{QStringLiteral("smooth_transition_mode"), smooth}}, SmoothTrackingRead);
}

namespace {
// Selects the item of that title; a value the pop-up does not list shows
// no item.
void selectOrNone(QOVAPopUpButton *popUp, const QString &title)
{
    // An empty title goes straight to -1 rather than being searched for.
    popUp->setCurrentIndex(title.isEmpty() ? -1 : popUp->findText(title));
}
} // namespace

void QOVACameraTrackingView::showRecord(int read)
{
    const QJsonObject fields = record(read);
    if (read == MaximumZoomRead) {
        // A fresh device value replaces any earlier pick, so Save sends it back unless the user
        // picks again. Example: level 3 gives "3x" and selects item 1; level 5 gives "5x", which
        // no item lists.
        m_chosen.remove(m_maximumZoomButton);
        m_deviceZoomTitle = zoomTitle(fields.value(QStringLiteral("zoom_level")).toInt());
        selectOrNone(m_maximumZoomButton, m_deviceZoomTitle);
        // Applied again so the zoom pop-up's enabled state follows the tracking mode shown after
        // this record.
        applyTrackingMode();
        return;
    }
    if (read == SmoothTrackingRead) {
        m_chosen.remove(m_smoothTrackingButton);
        m_deviceSmoothTitle = smoothTitle(fields.value(QStringLiteral("smooth_transition_mode")).toBool());
        selectOrNone(m_smoothTrackingButton, m_deviceSmoothTitle);
        applyTrackingMode();
        return;
    }
    // Only the three pop-ups this record fills forget their picks; zoom and movement picks are
    // kept.
    for (QOVAPopUpButton *popUp : {m_trackingModeButton, m_trackingSpeedButton, m_framingSizeButton})
        m_chosen.remove(popUp);
    const bool groupFraming = fields.value(QStringLiteral("group_framing")).toBool();
    const bool talkerTracking = fields.value(QStringLiteral("talker_tracking")).toBool();
    m_trackingSpeed = fields.value(QStringLiteral("tracking_speed")).toString();
    m_framingSize = fields.value(QStringLiteral("framing_size")).toString();

    // Group framing off means Off, whatever talker tracking says. On with talker tracking is the
    // speaker mode; on without it is the group mode.
    if (!groupFraming)
        m_trackingModeButton->selectItemWithTitle(trackingText("STRING_OFF"));
    else if (talkerTracking)
        m_trackingModeButton->selectItemWithTitle(trackingText("STRING_FRAME_SPEAKER"));
    else
        m_trackingModeButton->selectItemWithTitle(trackingText("STRING_FRAME_GROUP"));

    // The device's English values map to translated titles; an unknown value is logged and leaves
    // speed empty, so no item is selected.
    QString speed;
    if (m_trackingSpeed == QLatin1String("Slow"))
        speed = trackingText("STRING_SLOW");
    else if (m_trackingSpeed == QLatin1String("Normal"))
        speed = trackingText("STRING_NORMAL");
    else if (m_trackingSpeed == QLatin1String("Fast"))
        speed = trackingText("STRING_FAST");
    else
        QOVA_LOG(ERROR, UI, "Can't recognize the tracking speed %s!", qUtf8Printable(m_trackingSpeed));
    selectOrNone(m_trackingSpeedButton, speed);

    // The same mapping applies to framing size; m_trackingSpeed and m_framingSize keep the
    // device's raw text either way.
    QString framing;
    if (m_framingSize == QLatin1String("Tight"))
        framing = trackingText("STRING_TIGHT");
    else if (m_framingSize == QLatin1String("Medium"))
        framing = trackingText("STRING_MEDIUM");
    else if (m_framingSize == QLatin1String("Wide"))
        framing = trackingText("STRING_WIDE");
    else
        QOVA_LOG(ERROR, UI, "Can't recognize the framing size speed %s!", qUtf8Printable(m_framingSize));
    selectOrNone(m_framingSizeButton, framing);

    applyTrackingMode();
    // The page now matches the device, so Save stays off until the next pick.
    allow(m_saveButton, false);
}

void QOVACameraTrackingView::showUnread(int read)
{
    if (read == MaximumZoomRead) {
        m_maximumZoomButton->setCurrentIndex(-1);
    } else if (read == SmoothTrackingRead) {
        m_smoothTrackingButton->setCurrentIndex(-1);
    } else {
        // The tracking settings read clears all three of its pop-ups at once.
        for (QOVAPopUpButton *popUp : {m_trackingModeButton, m_trackingSpeedButton, m_framingSizeButton})
            popUp->setCurrentIndex(-1);
    }
}

void QOVACameraTrackingView::maximumZoomSaved(int, bool)
{
    // Re-showing clears the zoom pick and reselects the device's stored level; the outcome
    // arguments are not consulted, and before the zoom read nothing happens.
    if (isDeviceValuesRead(MaximumZoomRead))
        showRecord(MaximumZoomRead);
}

void QOVACameraTrackingView::smoothTrackingSaved(bool, bool)
{
    // Same for camera movement: the stored device value is shown again, and the pick is cleared.
    if (isDeviceValuesRead(SmoothTrackingRead))
        showRecord(SmoothTrackingRead);
}

QString QOVACameraTrackingView::getTrackingSpeed() const
{
    // Maps the translated title back to the device value; an unmatched title, including the empty
    // one of an unread pop-up, is returned unchanged.
    const QString title = m_trackingSpeedButton->titleOfSelectedItem();
    if (title == trackingText("STRING_SLOW"))
        return QStringLiteral("Slow");
    if (title == trackingText("STRING_NORMAL"))
        return QStringLiteral("Normal");
    if (title == trackingText("STRING_FAST"))
        return QStringLiteral("Fast");
    return title;
}

QString QOVACameraTrackingView::getFramingSize() const
{
    // Same mapping for framing size; unmatched titles pass through as they are.
    const QString title = m_framingSizeButton->titleOfSelectedItem();
    if (title == trackingText("STRING_TIGHT"))
        return QStringLiteral("Tight");
    if (title == trackingText("STRING_MEDIUM"))
        return QStringLiteral("Medium");
    if (title == trackingText("STRING_WIDE"))
        return QStringLiteral("Wide");
    return title;
}

void QOVACameraTrackingView::clickSaveButton()
{
    // A Save still out (its button is held meanwhile) goes on to its end
    // and its later writes: a press that came through all the same is told
    // that one is under way, and starts nothing.
    if (auto *d = delegate(); d && d->refuseSaveUnderWay())
        return;
    // Nothing is written before the device's settings are known. Each
    // record goes back as the device reported it, with what the user
    // picked: with tracking off, or with a speed the pop-up does not list,
    // the device's own value is sent.
    if (!isDeviceValuesRead(TrackingSettingsRead))
        return;
    // Starts from the device's stored values; only pop-ups in m_chosen override them.
    const QJsonObject tracking = record(TrackingSettingsRead);
    bool groupFraming = tracking.value(QStringLiteral("group_framing")).toBool();
    bool talkerTracking = tracking.value(QStringLiteral("talker_tracking")).toBool();
    // Off gives false/false, the group mode true/false and the speaker mode true/true.
    if (m_chosen.contains(m_trackingModeButton)) {
        const QString mode = m_trackingModeButton->titleOfSelectedItem();
        groupFraming = mode != trackingText("STRING_OFF");
        talkerTracking = mode == trackingText("STRING_FRAME_SPEAKER");
    }
    // Example: with speed picked as Fast, "Fast" is sent; with framing never picked, the device's
    // stored value, such as "Wide", is sent back.
    const QString speed = m_chosen.contains(m_trackingSpeedButton) ? getTrackingSpeed()
                                                                    : tracking.value(QStringLiteral("tracking_speed")).toString();
    const QString framing = m_chosen.contains(m_framingSizeButton) ? getFramingSize()
                                                                    : tracking.value(QStringLiteral("framing_size")).toString();

    // What goes out is decided now, from what the user sees at the click.
    const QString version = currentVersionText();
    // A tracking frame or camera movement never read from the device is
    // not written: its pop-up could not be changed either.
    QString level;
    // A zoom write needs both the current version text to pass hasFullLayout and a zoom record.
    // Example: a picked "4x" sends "4"; no pick with a stored level of 3 sends "3"; a stored 6
    // sends nothing.
    if (hasFullLayout(version, m_currVersion) && isDeviceValuesRead(MaximumZoomRead)) {
        const QString frame = m_chosen.contains(m_maximumZoomButton) ? m_maximumZoomButton->titleOfSelectedItem()
                                                                      : QString();
        if (frame == QLatin1String("2x"))
            level = QStringLiteral("2");
        else if (frame == QLatin1String("3x"))
            level = QStringLiteral("3");
        else if (frame == QLatin1String("4x"))
            level = QStringLiteral("4");
        else if (const int held = record(MaximumZoomRead).value(QStringLiteral("zoom_level")).toInt();
                 held >= 2 && held <= 4)
            level = QString::number(held);
        // A level the pop-up does not list is the device's own: none is
        // sent for it.
    }
    // Movement is written when the scanned version is 1.19 or more and a movement record exists,
    // without the V-prefix rule used for zoom; if unpicked, the stored device value goes back.
    const bool sendSmooth = m_currVersion >= 1.19 && isDeviceValuesRead(SmoothTrackingRead);
    const bool smooth = m_chosen.contains(m_smoothTrackingButton)
                            ? m_smoothTrackingButton->titleOfSelectedItem() == trackingText("STRING_AUTO_PAN")
                            : record(SmoothTrackingRead).value(QStringLiteral("smooth_transition_mode")).toBool();

    QList<std::function<void()>> steps;
    // Tracking is the first write of every Save that gets this far. Zoom and movement follow only
    // when decided above, and all are spaced on m_save, so a later Save drops this one's unsent
    // writes.
    steps << [this, groupFraming, talkerTracking, speed, framing] {
        if (auto *d = delegate())
            d->setAutoTrackingStatus(groupFraming, talkerTracking, speed, framing);
    };
    if (!level.isEmpty())
        steps << [this, level] { if (auto *d = delegate()) d->setMaximumZoomLevel(level); };
    if (sendSmooth)
        steps << [this, smooth] { if (auto *d = delegate()) d->setSmoothTracking(smooth); };
    runSpaced(m_save, steps);
}
