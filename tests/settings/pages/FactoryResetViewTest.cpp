// The factory reset page: its confirmation and where the alert goes, and
// the rescue image check of the section the device page does not show.

#include "PageTestSupport.h"

#include "QOVAButton.h"
#include "dfu_file.h"
#include "settings/QOVAFactoryResetView.h"

#include <QCryptographicHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace settingstest;

namespace {

// Counts the resets sent, so a test can check that a cancelled alert sent none.
struct RecordingResetDelegate : QOVAFactoryResetDelegate {
    int resets = 0;
    void sendFactoryReset() override { ++resets; }
};

// Runs answer on the alert once it shows.
void whenAlertShows(QOVAFactoryResetView *page, const std::function<void(QMessageBox *)> &answer)
{
    // A 5 ms timer parented to the page polls for the alert. The first tick that finds it visible
    // schedules the timer's deletion and runs answer.
    auto *poll = new QTimer(page);
    QObject::connect(poll, &QTimer::timeout, page, [page, answer, poll] {
        QMessageBox *alert = page->alert();
        if (!alert || !alert->isVisible())
            return;
        poll->deleteLater();
        answer(alert);
    });
    poll->start(5);
}

// Appends a 16-byte suffix: bcdDevice, product, vendor and bcdDFU as little-endian 16-bit values,
// "UFD", the length 16, then a CRC over all bytes before it, least significant byte first.
QByteArray withSuffix(QByteArray data, uint16_t vendor, uint16_t product)
{
    auto le16 = [&](uint16_t v) { data.append(char(v & 0xff)).append(char(v >> 8)); };
    le16(0xFFFF);     // bcdDevice
    le16(product);
    le16(vendor);
    le16(0x0100);     // bcdDFU
    data.append("UFD", 3);
    data.append(char(16));
    const uint32_t crc = dfu_crc32(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    for (int i = 0; i < 4; ++i)
        data.append(char((crc >> (8 * i)) & 0xff));
    return data;
}

// An image, then 80 bytes of version text and digest, then the suffix.
QByteArray rescueImage(bool rightDigest, uint16_t product)
{
    // The digest is the uppercase hex MD5 of the 4096-byte image alone. A wrong one swaps its
    // first character between '0' and '1', so it always differs from the right one.
    const QByteArray image(4096, 'x');
    QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex().toUpper();
    if (!rightDigest)
        digest[0] = digest[0] == '0' ? '1' : '0';
    QByteArray trailer = "V1.3.0.27 " + digest;
    trailer.resize(80, '\0');
    return withSuffix(image + trailer, DFU_SUFFIX_VENDOR_ID, product);
}

} // namespace

TEST(FactoryResetView, ResetAsksFirstAndCancelSendsNothing)
{
    PageHost<QOVAFactoryResetView> reset;
    RecordingResetDelegate delegate;
    reset.page->setDelegate(&delegate);
    reset.grab(QStringLiteral("settings_factory_reset.png"));
    EXPECT_GE(reset.page->restartButton()->width(), 88);

    // The alert runs no event loop of its own: the click returns with the
    // alert open, and its answer comes later.
    const auto answered = [&](const QString &button) {
        // qWaitFor only processes events and starts no QEventLoop, so inside the answer loopLevel
        // equals base unless the alert ran exec() of its own.
        const int base = QThread::currentThread()->loopLevel();
        int loopLevel = -1;
        whenAlertShows(reset.page, [&](QMessageBox *alert) {
            loopLevel = QThread::currentThread()->loopLevel();
            EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
            EXPECT_EQ(alert->parentWidget(), reset.page->window());
            // Only the button whose text matches is clicked.
            for (QAbstractButton *b : alert->buttons()) {
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        click(reset.page->restartButton());
        EXPECT_TRUE(QTest::qWaitFor([&] { return loopLevel >= 0 && !reset.page->alert(); }));
        EXPECT_EQ(loopLevel, base) << "the alert ran an event loop of its own";
    };
    answered(qtTrId("STRING_CANCEL"));
    EXPECT_EQ(delegate.resets, 0);
    answered(qtTrId("STRING_RESET"));
    EXPECT_EQ(delegate.resets, 1);

    // Without a delegate, Reset does nothing beyond closing the alert.
    reset.page->setDelegate(nullptr);
    answered(qtTrId("STRING_RESET"));
    EXPECT_EQ(delegate.resets, 1);
}

// Return, pressed as the alert opens, must not wipe the device: the
// destructive choice is never the default. Escape cancels as well.
TEST(FactoryResetView, ReturnAndEscapeInTheAlertCancel)
{
    PageHost<QOVAFactoryResetView> reset;
    RecordingResetDelegate delegate;
    reset.page->setDelegate(&delegate);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // A fresh poll is armed for each key before the click opens the alert.
        whenAlertShows(reset.page, [key](QMessageBox *alert) {
            EXPECT_EQ(alert->defaultButton()->text(), qtTrId("STRING_CANCEL"));
            QTest::keyClick(alert, key);
        });
        click(reset.page->restartButton());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !reset.page->alert(); }));
        EXPECT_EQ(delegate.resets, 0) << key;
    }
}

TEST(FactoryResetView, TheAlertIsCentredOnTheMainWindowWhateverItsWidth)
{
    const QRect main(100, 50, 820, 600);
    for (int width : {260, 420, 700}) {
        // Centring: x = 100 + 410 - width / 2, so width 260 gives x 380; for height 150 the bottom
        // sits at 50 + 600 - 544 / 2 = 378, so y is 228 for every width.
        const QPoint origin = QOVAFactoryResetView::alertOrigin(main, QSize(width, 150), 544);
        EXPECT_EQ(origin.x() + width / 2, 100 + 410);
        EXPECT_EQ(origin.y() + 150, 50 + 600 - 272);
    }
}

TEST(FactoryResetView, RescueSectionAcceptsOnlyACheckedCameraImage)
{
    PageHost<QOVAFactoryResetView> reset;
    // The section starts with Update off, since no file has been chosen yet.
    reset.page->addManualUpdateForVasko();
    reset.grab(QStringLiteral("settings_factory_reset_rescue.png"));
    EXPECT_TRUE(reset.page->updateButton()->disabled());

    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray bytes;
        // The plain file is 300 bytes with no suffix at all; the others differ from good.dfu only
        // in the digest or in the product value.
        bool accepted;
    } files[] = {
        {"good.dfu", rescueImage(true, 0x6E13), true},
        {"digest.dfu", rescueImage(false, 0x6E13), false},
        {"product.dfu", rescueImage(true, 0x6E18), false},
        {"plain.dfu", QByteArray(300, 'x'), false},
    };
    QStringList opened;
    reset.page->setUpdateWindowOpener([&](const QString &path) { opened << path; });
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QLatin1String(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        EXPECT_EQ(QOVAFactoryResetView::isStandardVaskoDFUFile(path), f.accepted);

        // path is captured by value because the chooser is stored and outlives this iteration's
        // variable; the click then loads that path without a dialog.
        QOVAFactoryResetView::setFileChooser([path](QWidget *) { return path; });
        click(reset.page->chooseFileButton());
        EXPECT_EQ(reset.page->updateButton()->disabled(), !f.accepted);
        EXPECT_EQ(reset.page->checkFailedLabel()->isVisible(), !f.accepted);
        // The chosen name is shown whether or not the file passes the check.
        EXPECT_EQ(reset.page->fileNameLabel()->stringValue(), QLatin1String(f.name));
        if (f.accepted)
            click(reset.page->updateButton());
    }
    EXPECT_EQ(opened, QStringList{dir.filePath(QStringLiteral("good.dfu"))});
    // The chooser is set through a static call and stays set for the class, so it is cleared here
    // to keep later tests from getting this test's path.
    QOVAFactoryResetView::setFileChooser(nullptr);
}
