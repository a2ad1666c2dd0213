#include "QOVAConfigurationPageController.h"

#include "QOVADeviceInfoViewController.h"
#include "settings/QOVAConfigurationView.h"

#include "QOVADeviceNameChange.h"
#include "QOVAFileSaver.h"
#include "QOVAIOManager.h"
#include "QOVANotificationWindow.h"
#include "QOVARequestFailureText.h"
#include "QOVAUserRequests.h"
#include "log/log.h"
#include "models/DeviceInfoModel.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The most of a device's own reason a toast shows (device text is bounded,
// and elided when longer).
constexpr int kDeviceReasonChars = 120;

// Holds an end until a window of the application has the keys again, then
// tells it once that window's focus has been told.
class KeysBack : public QObject {
public:
    explicit KeysBack(std::function<void()> tell)
        : QObject(QCoreApplication::instance())
        , m_tell(std::move(tell))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowActivate || !m_tell || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        // The activation gives the window's focus after its activation
        // event: told after both.
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> tell = std::exchange(m_tell, {});
            deleteLater();
            tell();
        });
        return false;
    }

private:
    std::function<void()> m_tell;
};

// An import's end comes moments after its file chooser closed: while the
// window manager has not yet handed the keys back to the window the
// chooser came from, no window of the application has them, and a screen
// reader that is behind (a loaded desktop) still holds the chooser's many
// closing events unread when that window's activation and focus arrive; it
// then drops what it has not read but the focus, the end's toast with it.
// So the end is told at once while a window of the application has the
// keys, else as soon as one has them again, after its focus. (Keys taken
// by another program meanwhile: the end is told on coming back.)
void tellWithTheKeys(std::function<void()> tell)
{
    if (QApplication::activeWindow()) {
        tell();
        return;
    }
    QOVA_LOG(INFO, UI, "The import's end waits for the keys to come back to the application");
    new KeysBack(std::move(tell));
}

} // namespace

QOVAConfigurationPageController::QOVAConfigurationPageController(QOVADeviceInfoViewController *device,
                                                                 QOVADisplayBaseView *page)
    : QOVADevicePageController(device, page, nullptr)
{
    if (auto *configuration = dynamic_cast<QOVAConfigurationView *>(page)) {
        holdWhileUnderWay(configuration->importConfigFileButton(), QOVAUserRequest::ConfigImport);
        holdWhileUnderWay(configuration->exportLocalFileButton(), QOVAUserRequest::ConfigExport);
    }
}

void QOVAConfigurationPageController::getConfigFile(QOVADisplayBaseView *, const QString &downloadFilepath)
{
    // The export is the device's, not the page's: the file is written and
    // its end told wherever the user is by then, under the device's name
    // when it was asked; a device that leaves with it is told by name.
    const QString path = downloadFilepath;
    ask(QOVAUserRequest::ConfigExport, {}, {}, [path](const QOVADeviceRequests::Ended &end) {
        if (end.end != QOVADeviceRequests::End::Done)
            return false;
        const auto *bytes = std::get_if<QByteArray>(&end.reply);
        // Written whole or not at all; said with the file's name.
        if (QOVAFileSaver::saveAndTell(path, bytes ? *bytes : QByteArray(), end.subject))
            QOVA_LOG(INFO, UI, "Export config file successfully");
        else
            QOVA_LOG(INFO, UI, "Export config file failed, reason is failed to write file to local.");
        return true;
    });
}

void QOVAConfigurationPageController::importConfigFileFromPC(QOVADisplayBaseView *, const QString &filePath)
{
    // Only a readable file has something to send: anything else (a folder,
    // a file gone or unreadable) is refused here, before any request.
    const QFileInfo source(filePath);
    if (!source.isFile() || !source.isReadable()) {
        QOVA_LOG(ERROR, UI, "Import config file failure, reason is %s is not a readable file",
                 qUtf8Printable(filePath));
        QOVANotificationWindow::showNew(false, qtTrId("NOTIFICATION_IMPORT_CONFIG_ERROR"), subject());
        return;
    }
    QPointer<QOVAConfigurationPageController> self(this);
    // Whether the device page, still there, read the device's name and
    // facts again itself (the page's end runs before the device's).
    auto readByPage = std::make_shared<bool>(false);
    // The import is the device's: its end is told wherever the user is,
    // under the device's name when it was asked; a device that leaves with
    // the file is told as a change that may not have been saved.
    ask(QOVAUserRequest::ConfigImport, {{QStringLiteral("file"), filePath}},
        [self, readByPage](const QOVADeviceRequests::Ended &end) {
            const bool mayHaveTaken = end.end == QOVADeviceRequests::End::NotKnown && !end.failure.isDeparture();
            if (end.end == QOVADeviceRequests::End::Done || mayHaveTaken) {
                if (QOVASettingsPageHost *h = self->host()) {
                    h->pageDeviceSettingsChanged();
                    *readByPage = true;
                }
            }
            return false;
        },
        [readByPage](const QOVADeviceRequests::Ended &end) {
            // The device's name and facts may have changed with the file:
            // read again for every place that shows them, once.
            // So may they have with a file the device may have taken (its
            // answer unread, or none): what it holds is read, never guessed.
            const bool mayHaveTaken = end.end == QOVADeviceRequests::End::NotKnown && !end.failure.isDeparture();
            if ((end.end == QOVADeviceRequests::End::Done || mayHaveTaken) && !*readByPage)
                readNameAgain(end.subject);
            if (end.end == QOVADeviceRequests::End::Done) {
                tellWithTheKeys([text = QOVADeviceRequests::endText(end), subject = end.subject] {
                    QOVANotificationWindow::showNew(true, text, subject);
                });
                return true;
            }
            // The device's own reason (a file of another family, no setting
            // it knows) is said with the refusal.
            const QString said = end.failure.text().simplified();
            if (end.end != QOVADeviceRequests::End::Refused)
                return false;
            const QString text = said.isEmpty() ? QOVADeviceRequests::endText(end)
                                                : qtTrId("NOTIFICATION_IMPORT_CONFIG_REFUSED")
                                                      .arg(said.size() > kDeviceReasonChars
                                                               ? said.left(kDeviceReasonChars - 1) + QChar(0x2026)
                                                               : said);
            tellWithTheKeys([text, subject = end.subject] { QOVANotificationWindow::showNew(false, text, subject); });
            return true;
        });
}
