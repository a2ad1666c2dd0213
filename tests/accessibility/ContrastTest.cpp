// Contrast of what the application draws: every page of each family's
// device, the device list, the firmware page, toasts and every child window
// type, walked widget by widget. Each widget that draws text is measured with
// the colour it draws its text in against the background actually drawn
// behind it (sampled from a grab of its window), and the kit's focus ring
// against the colours on both of its sides.

#include "accessibility/KeyboardSupport.h"
#include "setup/wizard/SetupWizardTestSupport.h"

#include "HyperlinkTextField.h"
#include "ITSwitch.h"
#include "QOVAAboutWindow.h"
#include "QOVAButton.h"
#include "QOVAFocus.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPopUpButton.h"
#include "QOVASegmentItem.h"
#include "QOVANavigationView.h"
#include "QOVATextField.h"
#include "QOVACollectionViewItem.h"
#include "camera/QOVACameraSettingItem.h"
#include "camera/QOVACameraSettingWindow.h"
#include "camera/QOVACameraSettingsView.h"
#include "certificates/QOVACertificateDetailWindow.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "certificates/QOVAInstallCertificateWindow.h"
#include "device/QOVAPowerWarningWindow.h"
#include "firmware/ui/QOVAFirmwareStatusView.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabCell.h"
#include "menu/QOVATabControlView.h"
#include "menu/SystemSettingsSubView.h"
#include "QOVAAccessibility.h"
#include "QOVASecureTextView.h"
#include "setup/QOVAHalvexCountryView.h"
#include "setup/QOVAHalvexPasswordView.h"
#include "network/QOVA8021xEthernetWindow.h"
#include "network/QOVAIPV4Window.h"
#include "network/QOVAOOBChooseFileView.h"
#include "network/QOVAVaskoAdvancedWindow.h"
#include "network/QOVAWiFiEAPWindow.h"
#include "network/QOVAWiFiSimpleWindow.h"
#include "network/QOVAWifiAdvancedConnectWindow.h"
#include "network/QOVAWifiManageWindow.h"
#include "settings/QOVAAudioDownloadWindow.h"
#include "settings/QOVAAudioTestWindow.h"
#include "settings/QOVALogWindow.h"
#include "settings/QOVAPlainWindow.h"
#include "settings/QOVAPowerConfirmationWindow.h"
#include "settings/QOVARestartWindow.h"
#include "setup/QOVANameRuleWindow.h"
#include "sfb/QOVASFBWindow.h"
#include "models/Ethernet802_1_xModel.h"
#include "models/IPV4SettingModel.h"

#include "platform/TimeScale.h"
#include "camera/QOVACaptureSource.h"
#include "sim/camera/SimCaptureSource.h"
#include "sim/uvc/SimUvcControlHandler.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <iostream>
#include <functional>
#include <map>
#include <vector>

using namespace wizardtest;

namespace {

// A colour drawn with its alpha over an opaque background.
QColor over(const QColor &top, const QColor &background)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
                            float(top.greenF() * a + background.greenF() * (1 - a)),
                            float(top.blueF() * a + background.blueF() * (1 - a)));
}

// The colour that covers most of the area: what a text drawn there is read
// against (text strokes cover far less than their box).
QColor mostDrawn(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return most < 0 ? QColor() : QColor::fromRgb(best);
}

// The anchors' colours of a rich text and the colour of its other text.
QList<QColor> documentColours(QTextDocument *document, const QColor &plain)
{
    QList<QColor> colours;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (it.fragment().text().trimmed().isEmpty())
                continue;
            colours << (format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : plain);
        }
    }
    return colours;
}

// A widget that draws text, the text's colours and where it is drawn. A
// control that paints its text itself leaves the colours empty: its text is
// then the colour drawn in it that stands out most from its background
// (found on at least a few pixels, not one edge pixel).
struct TextDrawn {
    QString text;
    QList<QColor> colours;
    QRect area;   // in the widget
};

QColor mostContrasting(const QImage &image, const QRect &area, const QColor &background)
{
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QColor best = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QColor c = QColor::fromRgb(it.key());
        if (it.value() >= 4 && QOVAFocus::contrastRatio(c, background) > QOVAFocus::contrastRatio(best, background))
            best = c;
    }
    return best;
}

std::optional<TextDrawn> textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QOVALabel *>(w)) {
        if (label->textString().trimmed().isEmpty())
            return std::nullopt;
        QRectF area;
        for (const QRectF &r : label->textRects())
            area = area.united(r);
        return TextDrawn{label->textString(), {label->displayColor()},
                         area.isEmpty() ? w->rect() : area.toAlignedRect().intersected(w->rect())};
    }
    if (auto *button = qobject_cast<QOVAButton *>(w)) {
        if (button->textString().trimmed().isEmpty())
            return std::nullopt;
        return TextDrawn{button->textString(), {button->textColor()}, w->rect()};
    }
    if (auto *link = qobject_cast<HyperlinkTextField *>(w)) {
        const QString text = link->document()->toPlainText();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        return TextDrawn{text, documentColours(link->document(), w->palette().color(QPalette::Text)), w->rect()};
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (!edit->text().isEmpty() && edit->echoMode() == QLineEdit::Normal)
            return TextDrawn{edit->text(), {edit->palette().color(QPalette::Text)}, w->rect()};
        if (edit->text().isEmpty() && !edit->placeholderText().isEmpty())
            return TextDrawn{edit->placeholderText(), {edit->palette().color(QPalette::PlaceholderText)}, w->rect()};
        return std::nullopt;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->currentText().trimmed().isEmpty())
            return std::nullopt;
        return TextDrawn{combo->currentText(), {combo->palette().color(QPalette::ButtonText)}, w->rect()};
    }
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().trimmed().isEmpty() || !label->pixmap().isNull())
            return std::nullopt;
        return TextDrawn{label->text(), {label->palette().color(label->foregroundRole())}, w->rect()};
    }
    if (auto *clickable = qobject_cast<QOVAClickable *>(w)) {
        // Painted by itself, without labels or pictures of its own.
        const QString name = clickable->accessibleText();
        if (name.trimmed().isEmpty() || !w->findChildren<QWidget *>().isEmpty())
            return std::nullopt;
        const QColor declared = w->property("textColor").value<QColor>();
        return TextDrawn{name, declared.isValid() ? QList<QColor>{declared} : QList<QColor>{}, w->rect()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().trimmed().isEmpty())
            return std::nullopt;
        return TextDrawn{button->text(), {button->palette().color(button->foregroundRole())}, w->rect()};
    }
    return std::nullopt;
}

// The contrast the text's strokes reach as drawn: the pixels of the area
// against the background, the third strongest (one or two pixels where
// strokes meet are not what is read).
double inkContrast(const QImage &image, const QRect &area, const QColor &background)
{
    std::vector<double> ratios;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ratios.push_back(QOVAFocus::contrastRatio(QColor::fromRgb(image.pixel(x, y) | 0xff000000u), background));
    }
    if (ratios.size() < 3)
        return 1.0;
    std::nth_element(ratios.begin(), ratios.begin() + 2, ratios.end(), std::greater<double>());
    return ratios[2];
}

// Shown now, not only "not hidden": inside its window's visible part.
bool drawnNow(QWidget *w)
{
    return w->isVisible() && !w->visibleRegion().isEmpty();
}

double ratio(const QColor &a, const QColor &b) { return QOVAFocus::contrastRatio(a, b); }

// The texts drawn only in some states (an unselected navigation segment, a
// tile's second line, the value beside a camera setting's slider, the date
// under "Installed"), which the walk must meet in those states: the kind of
// such a text, or nothing.
QString stateText(const QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (auto *segment = qobject_cast<QOVASegmentItem *>(parent); segment && w == segment->titleLabel())
        return segment->isSelected() ? QString() : QStringLiteral("unselected navigation label");
    for (QWidget *p = parent; p; p = p->parentWidget()) {
        if (auto *tile = qobject_cast<QOVACollectionViewItem *>(p))
            return w == tile->userLabel() ? QStringLiteral("tile subtitle") : QString();
    }
    if (auto *item = qobject_cast<QOVACameraSettingItem *>(parent); item && w == item->valueLabel())
        return QStringLiteral("camera setting's value");
    if (auto *status = qobject_cast<QOVAFirmwareStatusView *>(parent); status && w == status->timeLabel())
        return QStringLiteral("date under Installed");
    return QString();
}

class ContrastFixture : public WizardFixture {
protected:
    // The cameras answer their controls and show a picture, so that the
    // camera settings window shows its sliders as the user sees them.
    void SetUp() override
    {
        sim::registerUvcControls();
        sim::SimCaptureSource::install(bus());
        WizardFixture::SetUp();
    }
    void TearDown() override
    {
        WizardFixture::TearDown();
        QOVACaptureSource::installFactory({});
    }

    // Every text drawn in the window now under 4.5:1 against what is
    // behind it, each line prefixed with where. Disabled controls are left
    // out, as they are for readers of the contrast rule.
    void checkText(QWidget *window, const QString &where)
    {
        const QImage image = window->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!drawnNow(w) || !w->isEnabled() || (w->window() != window))
                continue;
            const std::optional<TextDrawn> drawn = textOf(w);
            if (!drawn)
                continue;
            ++m_measured;
            if (const QString kind = stateText(w); !kind.isEmpty()) {
                m_stateTexts.insert(kind);
                // Small and light, these are measured as drawn too (a thin
                // face drawn small never reaches its set colour).
                const QRect box = w->visibleRegion().boundingRect();
                const QRect boxInWindow(w->mapTo(window, box.topLeft()) * dpr, box.size() * dpr);
                const QColor behind = mostDrawn(image, boxInWindow);
                if (const double r = inkContrast(image, boxInWindow, behind); r < 4.5) {
                    m_faults << QStringLiteral("%1: %2 \"%3\" is drawn on %4 at %5:1")
                                    .arg(where, kind, drawn->text.left(40), behind.name())
                                    .arg(r, 0, 'f', 2);
                }
            }
            const QRect area = drawn->area.intersected(w->visibleRegion().boundingRect());
            const QRect inWindow(w->mapTo(window, area.topLeft()) * dpr, area.size() * dpr);
            const QColor background = mostDrawn(image, inWindow);
            const QList<QColor> colours =
                drawn->colours.isEmpty() ? QList<QColor>{mostContrasting(image, inWindow, background)} : drawn->colours;
            for (const QColor &colour : colours) {
                const double r = ratio(over(colour, background), background);
                if (r < 4.5) {
                    m_faults << QStringLiteral("%1: \"%2\" (%3) %4 on %5: %6:1")
                                    .arg(where, drawn->text.left(40), keyboard::describe(w),
                                         colour.name(QColor::HexArgb), background.name())
                                    .arg(r, 0, 'f', 2);
                }
            }
        }
    }

    // The kit's focus ring of each control that takes Tab, against the
    // colours on both of its sides: the ring is what a grab with the focus
    // shows and one without it does not, looked for from the middle of the
    // top edge downwards and from the middle of the left edge rightwards.
    void checkRings(QWidget *window, const QString &where)
    {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!drawnNow(w) || !w->isEnabled() || w->window() != window || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (!qobject_cast<QOVAClickable *>(w) && !qobject_cast<QOVATextField *>(w))
                continue;
            if (w->width() < 12 || w->height() < 12 || w->visibleRegion().boundingRect() != w->rect())
                continue;
            const QRect around(w->mapTo(window, QPoint(0, 0)) - QPoint(1, 1), w->size() + QSize(2, 2));
            w->clearFocus();
            const QImage plain = window->grab(around).toImage();
            w->setFocus(Qt::TabFocusReason);
            if (!w->hasFocus())
                continue;
            QTest::keyClick(w, Qt::Key_Shift);   // the keyboard is in use
            const QImage focused = window->grab(around).toImage();
            w->clearFocus();
            const int dpr = int(focused.devicePixelRatio());
            const auto at = [dpr](const QImage &image, QPoint p) { return QColor::fromRgb(image.pixel(p * dpr)); };
            const int midX = around.width() / 2;
            for (const auto &[from, step] : {std::pair{QPoint(midX, 1), QPoint(0, 1)},
                                             std::pair{QPoint(midX, around.height() - 2), QPoint(0, -1)}}) {
                ++m_rings;
                QPoint p = from;
                const int depth = std::min(around.width(), around.height()) / 2;
                for (int i = 0; i < depth && at(plain, p) == at(focused, p); ++i)
                    p += step;
                if (at(plain, p) == at(focused, p)) {
                    m_faults << QStringLiteral("%1: %2 draws no focus ring").arg(where, keyboard::describe(w));
                    break;
                }
                // The ring (at most two points of its colour) against the
                // pixels just outside and just inside it.
                const QColor ring = at(focused, p), outside = at(focused, p - step);
                QPoint q = p + step;
                if (at(focused, q) == ring)
                    q += step;
                const QColor inside = at(focused, q);
                const double worst = std::min(ratio(ring, outside), ratio(ring, inside));
                if (worst < 3.0) {
                    m_faults << QStringLiteral("%1: focus ring of %2: %3 between %4 and %5: %6:1")
                                    .arg(where, keyboard::describe(w), ring.name(), outside.name(), inside.name())
                                    .arg(worst, 0, 'f', 2);
                }
            }
        }
    }

    void checkShown(const QString &where, bool rings = true)
    {
        checkText(mainWindow(), where);
        if (rings)
            checkRings(mainWindow(), where);
    }

    // Every row of every group of the open device's side menu (the pages
    // the device page controller's table gives this device).
    void checkEveryRow(const QString &family)
    {
        openEverySideMenuRow([&](const QString &) {
            settle();
            checkPage(family);
        });
    }

    void checkPage(const QString &family)
    {
        const QString getter = page()->currentGetter();
        m_visited << getter;
        checkShown(family + QLatin1Char('/') + getter);
        // The camera pad and its presets, on as the camera says it stopped
        // framing the group.
        if (auto *camera = qobject_cast<QOVACameraSettingsView *>(page()->currentView())) {
            camera->updateWithGroupFraming(false, false);
            settle();
            checkShown(family + QLatin1Char('/') + getter + QStringLiteral(" (pad on)"));
            shot(mainWindow(), QStringLiteral("contrast_%1_camera_pad").arg(family));
            // Its settings window, with the camera's sliders and their values.
            if (camera->advanceButton()->isVisible() && camera->advanceButton()->isEnabled()) {
                click(camera->advanceButton());
                QPointer<QOVACameraSettingWindow> window;
                ASSERT_TRUE(waitUntil([&] { return (window = camera->settingWindow()) && window->isVisible(); }));
                ASSERT_TRUE(waitUntil([&] { return !window->findChildren<QOVACameraSettingItem *>().isEmpty(); }));
                ASSERT_TRUE(runPostedEvents());
                checkText(window, family + QStringLiteral("/camera settings window"));
                shot(window, QStringLiteral("contrast_%1_camera_settings").arg(family));
                window->cancelSettings();
                ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
            }
        }
    }

    void settle() { EXPECT_TRUE(pageSettled()); }

    void expectNoFaults()
    {
        EXPECT_TRUE(m_faults.isEmpty()) << m_faults.size() << " faults:\n" << qPrintable(m_faults.join(QLatin1Char('\n')));
        m_faults.clear();
    }

    // Every text's kind that stateText names, once measured.
    void expectStateTextsMeasured(const QStringList &kinds)
    {
        for (const QString &kind : kinds)
            EXPECT_TRUE(m_stateTexts.contains(kind)) << "never measured: " << qPrintable(kind);
    }

    QStringList m_faults;
    QSet<QString> m_stateTexts;
    QSet<QString> m_visited;
    int m_measured = 0;
    int m_rings = 0;
};

} // namespace

// The device list, every page of each family (the certificate list empty
// and filled), the firmware page with an installed row, and both toasts.
TEST_F(ContrastFixture, TextOnEveryPageReachesFourAndAHalfToOneAndRingsThreeToOne)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORC1", "1.3.0.5");
    bar.state->setCertificates({{"wifiCaCert", "Wifi Issuer", "wifi-ca", "2032-02-02", {}}});
    plugDevice(sim::Family::Vasko, "VSC1", "V1.3.0");
    plugDevice(sim::Family::Pirok, "PKC1");
    settle();
    checkShown(QStringLiteral("device list"));

    for (const char *serial : {"ORC1", "VSC1", "PKC1"}) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(openDevicePage(QLatin1String(serial)));
        settle();
        checkEveryRow(QLatin1String(serial));
    }
    EXPECT_TRUE(m_visited.contains(QStringLiteral("certificatesView")));

    click(delegate()->navigationView()->updateItem());
    ASSERT_TRUE(waitUntil([this] { return delegate()->currentController() == delegate()->firmwareController(); }));
    settle();
    checkShown(QStringLiteral("firmware page"));
    const auto rows = mainWindow()->findChildren<QOVAFirmwareUpgradeCell *>();
    ASSERT_FALSE(rows.isEmpty());
    // A row as an update that went through leaves it: "Installed" and its date.
    QOVAFirmwareModelRef installed = rows.first()->updateModel();
    ASSERT_TRUE(installed);
    installed->upgradeState = 7;
    installed->updateDate = QDateTime::currentDateTime();
    rows.first()->updateWithModel(installed);
    ASSERT_TRUE(rows.first()->statusView()->isVisible());
    checkShown(QStringLiteral("firmware page, installed row"), false);
    shot(mainWindow(), QStringLiteral("contrast_firmware_page"));

    // A toast lives 4 s at the real time scale; scaled down it may have
    // faded before a busy machine gets to look at it.
    const double scale = platform::timeScale();
    platform::setTimeScale(1.0);
    struct RestoreScale {
        double scale;
        ~RestoreScale() { platform::setTimeScale(scale); }
    } restoreScale{scale};
    for (bool success : {true, false}) {
        QPointer<QOVANotificationWindow> toast =
            QOVANotificationWindow::showNew(success, QStringLiteral("The operation failed."));
        ASSERT_TRUE(toast);
        ASSERT_TRUE(waitUntil([toast] { return toast && toast->opacity() >= 1.0; }));
        checkShown(success ? QStringLiteral("success toast") : QStringLiteral("failure toast"), false);
        shot(mainWindow(), success ? QStringLiteral("contrast_toast_success") : QStringLiteral("contrast_toast_failure"));
        toast->removeNotificationWindow();
        ASSERT_TRUE(waitUntil([toast] { return !toast || !toast->isVisible(); }));
    }
    EXPECT_GT(m_measured, 200);
    EXPECT_GT(m_rings, 50);
    expectStateTextsMeasured({QStringLiteral("unselected navigation label"), QStringLiteral("tile subtitle"),
                              QStringLiteral("camera setting's value"), QStringLiteral("date under Installed")});
    expectNoFaults();
}

// Every type of child window, shown over the main window as its page shows
// it: its texts and its controls' rings.
TEST_F(ContrastFixture, TextInEveryWindowReachesFourAndAHalfToOneAndRingsThreeToOne)
{
    using Make = std::function<QDialog *()>;
    const std::map<QString, Make> windows = {
        {"About", [] { return new QOVAAboutWindow(); }},
        {"certificate detail", [] { return new QOVACertificateDetailWindow(420, 360); }},
        {"create certificate", [] { return new QOVACreateCertificateWindow(420, 360); }},
        {"install certificate", [] { return new QOVAInstallCertificateWindow(420, 240); }},
        {"power warning", [] { return new QOVAPowerWarningWindow(420, 300); }},
        {"IPv4", [] { return new QOVAIPV4Window(420, 408, std::make_shared<IPV4SettingModel>()); }},
        {"802.1X", [] { return new QOVA8021xEthernetWindow(420, 442, std::make_shared<Ethernet802_1_xModel>()); }},
        {"Wi-Fi EAP", [] { return new QOVAWiFiEAPWindow(420, 490, QStringLiteral("Lobby")); }},
        {"Wi-Fi simple", [] { return new QOVAWiFiSimpleWindow(440, 280, QStringLiteral("Lobby"), QStringLiteral("WPA2")); }},
        {"Wi-Fi other network", [] { return new QOVAWifiAdvancedConnectWindow(420, 310); }},
        {"Wi-Fi manage", [] { return new QOVAWifiManageWindow(420, 300); }},
        {"camera advanced", [] { return new QOVAVaskoAdvancedWindow(420, 300); }},
        {"audio download", [] { return new QOVAAudioDownloadWindow(420, 170); }},
        {"audio test", [] { return new QOVAAudioTestWindow(400, 170); }},
        {"log", [] { return new QOVALogWindow(420, 200); }},
        {"restart", [] { return new QOVARestartWindow(420, 186); }},
        {"power confirmation", [] { return new QOVAPowerConfirmationWindow(); }},
        {"name rule", [] { return new QOVANameRuleWindow(420, 210); }},
        {"conferencing client", [] { return new QOVASFBWindow(420, 280); }},
        {"camera settings", [] { return new QOVACameraSettingWindow(); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(qPrintable(name));
        QPointer<QDialog> window = make();
        ASSERT_TRUE(window);
        if (auto *w = qobject_cast<QOVAWindow *>(window.data()))
            w->show();
        else if (auto *w = qobject_cast<QOVAPlainWindow *>(window.data()))
            w->showWindow();
        else if (auto *w = qobject_cast<QOVACameraSettingWindow *>(window.data()))
            w->show();
        else if (auto *w = qobject_cast<QOVASFBWindow *>(window.data()))
            w->show();
        else
            window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        ASSERT_TRUE(runPostedEvents());
        checkText(window, name);
        checkRings(window, name);
        shot(window, QStringLiteral("contrast_window_%1").arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        window->hide();
        delete window;
        spin(10);
    }
    EXPECT_GT(m_measured, 60);
    expectNoFaults();
}

namespace {

// A grab of the widget's window, and a rectangle of the widget in the
// grab's pixels.
struct Grabbed {
    QImage image;
    QRect area;
};

Grabbed grabOf(QWidget *w, const QRect &inWidget)
{
    QWidget *window = w->window();
    const QImage image = window->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    return {image, QRect(w->mapTo(window, inWidget.topLeft()) * dpr, inWidget.size() * dpr)};
}

// The text drawn in the area, as drawn: its strokes against the colour most
// of the area is filled with.
double drawnTextContrast(QWidget *w, const QRect &inWidget)
{
    const Grabbed g = grabOf(w, inWidget);
    return inkContrast(g.image, g.area, mostDrawn(g.image, g.area));
}

// What a small text's strokes reach as drawn: for each column of the area
// the text draws in, its strongest pixel against the colour most of the
// area is filled with; the middle of those counts. A face drawn too small
// for its strokes to cover a whole pixel never reaches its colour but on a
// few pixels, which is what the strongest few pixels alone would show.
double drawnStrokeContrast(QWidget *w, const QRect &inWidget)
{
    const Grabbed g = grabOf(w, inWidget);
    const QRect r = g.area.intersected(g.image.rect());
    const QColor background = mostDrawn(g.image, r);
    std::vector<double> peaks;
    for (int x = r.left(); x <= r.right(); ++x) {
        double peak = 1.0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            peak = std::max(peak, ratio(QColor::fromRgb(g.image.pixel(x, y) | 0xff000000u), background));
        if (peak > 1.2)   // a column with ink
            peaks.push_back(peak);
    }
    if (peaks.empty())
        return 1.0;
    std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
    return peaks[peaks.size() / 2];
}

// A field's edge as drawn, at the middle of each of its four sides: the
// pixel of its outline that stands out most from the field's inside,
// against the inside and against what is just outside the field. The
// weakest side counts.
double drawnEdgeContrast(QWidget *field, const QRect &box, bool sidesToo = true)
{
    const Grabbed g = grabOf(field, box.adjusted(-2, -2, 2, 2));
    const int dpr = int(g.image.devicePixelRatio());
    const QRect f = g.area.adjusted(2 * dpr, 2 * dpr, -2 * dpr, -2 * dpr);   // the field itself
    const auto at = [&](QPoint p) { return QColor::fromRgb(g.image.pixel(p) | 0xff000000u); };
    // The field's fill: what most of its inside is (a title drawn in it
    // covers far less).
    const QColor inside = mostDrawn(g.image, f.adjusted(2 * dpr, 2 * dpr, -2 * dpr, -2 * dpr));
    double weakest = 21;
    const QPoint mid = f.center();
    for (const auto &[edge, inward] : {std::pair{QPoint(mid.x(), f.top()), QPoint(0, 1)},
                                       std::pair{QPoint(mid.x(), f.bottom()), QPoint(0, -1)},
                                       std::pair{QPoint(f.left(), mid.y()), QPoint(1, 0)},
                                       std::pair{QPoint(f.right(), mid.y()), QPoint(-1, 0)}}) {
        if (!sidesToo && inward.y() == 0)
            continue;
        const QColor outside = at(edge - inward);
        QColor line = at(edge);
        for (int i = 1; i < 2 * dpr; ++i) {
            if (ratio(at(edge + inward * i), inside) > ratio(line, inside))
                line = at(edge + inward * i);
        }
        weakest = std::min({weakest, ratio(line, inside), ratio(line, outside)});
    }
    return weakest;
}

double drawnEdgeContrast(QWidget *field, bool sidesToo = true)
{
    return drawnEdgeContrast(field, field->rect(), sidesToo);
}

// A check box's box as drawn (where the style puts it in the widget): its
// edge against its inside and the window around it.
double drawnCheckBoxEdge(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    return drawnEdgeContrast(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box));
}

// The chosen row of a list as drawn, against the rows next to it: what
// most of each row is filled with.
double drawnRowContrast(QTableView *table, int row)
{
    const auto fillOf = [table](int at) {
        const QRect cell = table->visualRect(table->model()->index(at, 0));
        const QRect line(table->viewport()->mapTo(table, cell.topLeft()), QSize(table->viewport()->width(), cell.height()));
        const Grabbed g = grabOf(table, line);
        return mostDrawn(g.image, g.area);
    };
    const QColor chosen = fillOf(row);
    return std::min(ratio(chosen, fillOf(row - 1)), ratio(chosen, fillOf(row + 1)));
}

// How many pixels of a button's title the focus ring is drawn over: the
// title is what the button draws inside its edge apart from its fill, the
// ring what a grab with the focus shows and one without it does not.
int ringOverTitle(QOVAButton *button)
{
    QWidget *window = button->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    const QRect around(button->mapTo(window, QPoint(0, 0)), button->size());
    button->clearFocus();
    const QImage plain = window->grab(around).toImage();
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Shift);   // the keyboard is in use
    const QImage focused = window->grab(around).toImage();
    button->clearFocus();
    if (plain == focused)
        return -1;   // no ring at all
    const int dpr = int(plain.devicePixelRatio());
    const QRgb fill = button->effectBackgroundColor().rgb();
    // Inside the button's own edge (its outline and a point of slack).
    const QRect inside = QRect(QPoint(0, 0), button->size() * dpr).adjusted(2 * dpr, 2 * dpr, -2 * dpr, -2 * dpr);
    int covered = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const bool title = (plain.pixel(x, y) | 0xff000000u) != (fill | 0xff000000u);
            covered += title && plain.pixel(x, y) != focused.pixel(x, y);
        }
    }
    return covered;
}

} // namespace

// What a selection and a control's edge look like as drawn, measured on
// the pixels: the selected row of the side menu and its group (4.5:1 for
// their titles), the camera's Auto boxes and the set-up's licence box, in
// the states they show (3:1 for their edges), the set-up's empty password
// fields (3:1 for their edges) and its chosen country, with the list in use
// and once Tab has left it (4.5:1 for its name, 3:1 for its row against the
// rows next to it); the date under "Installed" on the firmware page (4.5:1); a
// dialog's Cancel and Choose File outlines, a drop-down's outline and an
// off switch's track on white (3:1); and a focused Choose File's ring,
// never over its title.
TEST_F(ContrastFixture, SelectionsAndEmptyFieldEdgesAsDrawnReachTheirRatios)
{
    struct Measured {
        QString what;
        double ratio;
        double needed;
    };
    QList<Measured> measured;

    plugDevice(sim::Family::Orbrin, "ORS1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORS1")));
    settle();
    QOVATabControlView *m = menu();
    ASSERT_TRUE(m);
    QOVATabCell *group = m->systemSettingsCell();
    click(group);
    settle();
    SystemSettingsSubView *list = m->currentUserSettingSubview();
    ASSERT_TRUE(list && list->selectedSubTabCell());
    QLabel *title = list->selectedSubTabCell()->titleView();
    measured << Measured{QStringLiteral("selected side-menu row \"%1\"").arg(title->text()),
                         drawnTextContrast(title, title->rect()), 4.5};
    title = group->titleView();
    measured << Measured{QStringLiteral("selected side-menu group \"%1\"").arg(title->text()),
                         drawnTextContrast(title, title->rect()), 4.5};
    shot(mainWindow(), QStringLiteral("drawn_side_menu"));
    // A switch of the Wi-Fi page, as it shows the device's "off", on the
    // page's white: the edge of its empty track at its top and bottom (the
    // knob fills its side).
    clickTab("STRING_ADMIN_SETTINGS");
    clickEntry("STRING_WIFI_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("wifiSettignsView"); }));
    settle();
    ITSwitch *off = nullptr;
    for (ITSwitch *sw : mainWindow()->findChildren<ITSwitch *>()) {
        if (!off && drawnNow(sw) && sw->isEnabled() && !sw->hasFocus())
            off = sw;
    }
    ASSERT_TRUE(off) << "no switch shows on " << qPrintable(page()->currentGetter());
    off->setChecked(false);
    ASSERT_TRUE(runPostedEvents());
    measured << Measured{QStringLiteral("off switch \"%1\"'s track").arg(QOVAAccessibility::nameOf(off)),
                         drawnEdgeContrast(off, false), 3.0};

    // The camera settings window's Auto boxes as the camera has them:
    // checked, and disabled where the camera cannot set a control itself.
    auto *camera = qobject_cast<QOVACameraSettingsView *>(
        openPage("STRING_USER_SETTINGS", "STRING_CAMERA_CONTROL", "cameraSettingsView"));
    ASSERT_TRUE(camera);
    ASSERT_TRUE(waitUntil([&] { return camera->advanceButton()->isVisible() && camera->advanceButton()->isEnabled(); }));
    click(camera->advanceButton());
    QPointer<QOVACameraSettingWindow> cameraWindow;
    ASSERT_TRUE(waitUntil([&] { return (cameraWindow = camera->settingWindow()) && cameraWindow->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return !cameraWindow->findChildren<QOVACameraSettingItem *>().isEmpty(); }));
    ASSERT_TRUE(runPostedEvents());
    QSet<QString> autoStates;
    for (QOVACameraSettingItem *item : cameraWindow->findChildren<QOVACameraSettingItem *>()) {
        QCheckBox *box = item->checkButton();
        if (!drawnNow(box))
            continue;
        const QString state = !box->isEnabled() ? QStringLiteral("disabled")
                              : box->isChecked() ? QStringLiteral("checked")
                                                 : QStringLiteral("unchecked");
        autoStates.insert(state);
        measured << Measured{QStringLiteral("%1's Auto box's edge, %2").arg(item->titleLabel()->stringValue(), state),
                             drawnCheckBoxEdge(box), 3.0};
    }
    EXPECT_TRUE(autoStates.contains(QStringLiteral("checked")) && autoStates.contains(QStringLiteral("disabled")))
        << qPrintable(QStringList(autoStates.cbegin(), autoStates.cend()).join(QLatin1Char(' ')));
    shot(cameraWindow, QStringLiteral("drawn_camera_auto_boxes"));
    cameraWindow->cancelSettings();
    ASSERT_TRUE(waitUntil([&] { return !cameraWindow || !cameraWindow->isVisible(); }));

    plugPending(sim::Family::Orbrin, "ORS2", "1.0.2.7");
    QOVASetupWizardController *w = openWizard(QStringLiteral("ORS2"));
    ASSERT_TRUE(w);
    // The licence terms' box on the page's white: as it opens, with the
    // keyboard's focus, and checked.
    QCheckBox *terms = w->signInView()->agreementButton();
    ASSERT_TRUE(drawnNow(terms) && !terms->isChecked());
    measured << Measured{QStringLiteral("licence box's edge"), drawnCheckBoxEdge(terms), 3.0};
    terms->setFocus(Qt::TabFocusReason);
    QTest::keyClick(terms, Qt::Key_Shift);   // the keyboard is in use
    ASSERT_TRUE(runPostedEvents());
    measured << Measured{QStringLiteral("licence box's edge, focused"), drawnCheckBoxEdge(terms), 3.0};
    shot(mainWindow(), QStringLiteral("drawn_licence_box_focused"));
    QTest::keyClick(terms, Qt::Key_Space);
    ASSERT_TRUE(runPostedEvents());
    ASSERT_TRUE(terms->isChecked());
    terms->clearFocus();
    measured << Measured{QStringLiteral("licence box's edge, checked"), drawnCheckBoxEdge(terms), 3.0};
    shot(mainWindow(), QStringLiteral("drawn_licence_box_checked"));
    signIn(w, QStringLiteral("admin"));
    ASSERT_TRUE(runPostedEvents());
    // The new password's fields, empty and without the focus.
    for (QOVASecureTextView *field : {w->passwordView()->changeTextField(), w->passwordView()->confirmTextField()}) {
        ASSERT_TRUE(field->securePwdTextField()->text().isEmpty());
        ASSERT_FALSE(field->securePwdTextField()->hasFocus());
        measured << Measured{QStringLiteral("empty field \"%1\"").arg(QOVAAccessibility::nameOf(field)),
                             drawnEdgeContrast(field->securePwdTextField()), 3.0};
    }
    shot(mainWindow(), QStringLiteral("drawn_password_fields"));
    changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
    QTableView *table = w->countryView()->countryTableView();
    const QModelIndex chosen = table->model()->index(80, 0);
    table->scrollTo(chosen);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(chosen).center());
    ASSERT_TRUE(runPostedEvents());
    ASSERT_TRUE(table->selectionModel()->isRowSelected(80, {}));
    const QString country = chosen.data().toString();
    const auto rowArea = [&] {
        const QRect row = table->visualRect(chosen);
        return QRect(table->viewport()->mapTo(table, row.topLeft()), QSize(table->viewport()->width(), row.height()));
    };
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(runPostedEvents());
    measured << Measured{QStringLiteral("chosen country \"%1\", the list in use").arg(country),
                         drawnTextContrast(table, rowArea()), 4.5};
    measured << Measured{QStringLiteral("chosen country's row among the others, the list in use"),
                         drawnRowContrast(table, 80), 3.0};
    shot(mainWindow(), QStringLiteral("drawn_country_in_use"));
    QTest::keyClick(table, Qt::Key_Tab);
    ASSERT_TRUE(runPostedEvents());
    ASSERT_FALSE(table->hasFocus());
    measured << Measured{QStringLiteral("chosen country \"%1\", Tab gone on").arg(country),
                         drawnTextContrast(table, rowArea()), 4.5};
    measured << Measured{QStringLiteral("chosen country's row among the others, Tab gone on"),
                         drawnRowContrast(table, 80), 3.0};
    shot(mainWindow(), QStringLiteral("drawn_country_left"));

    // The date under "Installed" on the firmware page, small as it is.
    delegate()->showDeviceController(delegate()->deviceListController());
    click(delegate()->navigationView()->updateItem());
    ASSERT_TRUE(waitUntil([this] { return delegate()->currentController() == delegate()->firmwareController(); }));
    settle();
    QList<QOVAFirmwareUpgradeCell *> rows;
    ASSERT_TRUE(waitUntil([&] { return !(rows = mainWindow()->findChildren<QOVAFirmwareUpgradeCell *>()).isEmpty(); }));
    QOVAFirmwareModelRef installed = rows.first()->updateModel();
    ASSERT_TRUE(installed);
    installed->upgradeState = 7;
    installed->updateDate = QDateTime::currentDateTime();
    rows.first()->updateWithModel(installed);
    ASSERT_TRUE(runPostedEvents());
    QOVALabel *date = rows.first()->statusView()->timeLabel();
    ASSERT_TRUE(date->isVisible());
    QRectF dateArea;
    for (const QRectF &r : date->textRects())
        dateArea = dateArea.united(r);
    measured << Measured{QStringLiteral("date under Installed \"%1\"").arg(date->stringValue()),
                         drawnStrokeContrast(date, dateArea.toAlignedRect().intersected(date->rect())), 4.5};
    shot(mainWindow(), QStringLiteral("drawn_firmware_installed"));

    // A control's edge on a dialog's white: the Cancel button's outline and
    // the Choose File button's; the track of a switch that is off (its top
    // and bottom: the knob fills its side).
    auto *install = new QOVAInstallCertificateWindow(420, 240);
    install->show();
    ASSERT_TRUE(waitUntil([&] { return install->isVisible(); }));
    ASSERT_TRUE(runPostedEvents());
    measured << Measured{QStringLiteral("Cancel button's outline"), drawnEdgeContrast(install->cancelButton()), 3.0};
    measured << Measured{QStringLiteral("Choose File button's outline"), drawnEdgeContrast(install->chooseButton()), 3.0};
    // The ring of a focused Choose File keeps off its title.
    measured << Measured{QStringLiteral("Choose File title pixels under its focus ring"),
                         double(ringOverTitle(install->chooseButton())), 0.0};
    shot(install, QStringLiteral("drawn_install_window"));
    install->hide();
    delete install;
    auto *ethernet = new QOVA8021xEthernetWindow(420, 442, std::make_shared<Ethernet802_1_xModel>());
    ethernet->show();
    ASSERT_TRUE(waitUntil([&] { return ethernet->isVisible(); }));
    // EAP-TLS: its certificates' rows.
    ethernet->selectEAPMethodMode(QOVA8021xEthernetWindow::ModeTLS);
    ASSERT_TRUE(runPostedEvents());
    QOVAButton *networkChoose = nullptr;
    for (auto *row : ethernet->findChildren<QOVAOOBChooseFileView *>()) {
        if (drawnNow(row->chooseButton()))
            networkChoose = row->chooseButton();
    }
    ASSERT_TRUE(networkChoose) << "no Choose File shows in the 802.1X window";
    measured << Measured{QStringLiteral("802.1X Choose File title pixels under its focus ring"),
                         double(ringOverTitle(networkChoose)), 0.0};
    // A drop-down's outline on the window's white, without the focus.
    QOVAPopUpButton *dropDown = nullptr;
    for (auto *popUp : ethernet->findChildren<QOVAPopUpButton *>()) {
        if (!dropDown && drawnNow(popUp) && popUp->isEnabled() && !popUp->hasFocus())
            dropDown = popUp;
    }
    ASSERT_TRUE(dropDown) << "no drop-down shows in the 802.1X window";
    measured << Measured{QStringLiteral("drop-down \"%1\"'s outline").arg(QOVAAccessibility::nameOf(dropDown)),
                         drawnEdgeContrast(dropDown), 3.0};
    ethernet->hide();
    delete ethernet;


    QStringList lines;
    bool anyShort = false;
    for (const Measured &r : measured) {
        lines << (r.needed > 0 ? QStringLiteral("%1: %2:1 (needs %3:1)").arg(r.what).arg(r.ratio, 0, 'f', 2).arg(r.needed, 0, 'f', 1)
                               : QStringLiteral("%1: %2 (needs none)").arg(r.what).arg(r.ratio));
        // A count of pixels (none wanted) where the row needs nothing.
        anyShort = anyShort || (r.needed > 0 ? r.ratio < r.needed : r.ratio != 0);
    }
    EXPECT_FALSE(anyShort) << qPrintable(lines.join(QLatin1Char('\n')));
    if (!anyShort)
        std::cout << qPrintable(lines.join(QLatin1Char('\n'))) << std::endl;
}
