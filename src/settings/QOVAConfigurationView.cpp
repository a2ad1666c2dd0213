/*
 * Lays out the export and import rows and turns each button into a file panel from
 * QOVACertificateFilePanels, restricted to xml. The panel's answer arrives in a callback. A chosen
 * path goes to the configuration delegate together with this view, and a cancel does nothing
 * further.
 */
#include "QOVAConfigurationView.h"

#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "certificates/QOVACertificateFilePanels.h"

#include <QFileInfo>
#include <QPointer>
#include <QtMath>

using namespace settingsstyle;

namespace {

// Both buttons are sized by pillWidth with the same 100, so they share one rule.
int buttonWidth(QOVAButton *button)
{
    return pillWidth(button, 100);
}

} // namespace

QOVAConfigurationView::QOVAConfigurationView(const QString &productName, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_productName(productName)
{
    detailViewName()->setStringValue(qtTrId("STRING_CONFIGURATION"));
    setupConfigurationUI();
}

void QOVAConfigurationView::setupConfigurationUI()
{
    m_exportLocalFileInfoLabel = rowLabel(this, qtTrId("STRING_EXPORT_CONFIGURATION_TIP"), QStringLiteral("000000"));
    fitLabel(m_exportLocalFileInfoLabel, 538);
    m_exportLocalFileInfoLabel->move(36, underSplitLine(this, 24));

    m_exportLocalFileButton = accentButton(this, qtTrId("STRING_EXPORT_TO_LOCAL_FILE"));
    m_exportLocalFileButton->setGeometry(36, m_exportLocalFileInfoLabel->geometry().bottom() + 1 + 24,
                                         buttonWidth(m_exportLocalFileButton), 24);
    connect(m_exportLocalFileButton, &QOVAButton::clicked, this, [this] { clickSExportButton(); });

    m_importConfigFileInfoLabel = rowLabel(this, qtTrId("STRING_IMPORT_CONFIGURATION_TIP"), QStringLiteral("000000"));
    fitLabel(m_importConfigFileInfoLabel, 538);
    m_importConfigFileInfoLabel->move(36, m_exportLocalFileButton->geometry().bottom() + 1 + 61);

    m_importConfigFileButton = accentButton(this, qtTrId("STRING_IMPORT_FROM_LOCAL_FILE"));
    m_importConfigFileButton->setGeometry(36, m_importConfigFileInfoLabel->geometry().bottom() + 1 + 24,
                                          buttonWidth(m_importConfigFileButton), 24);
    connect(m_importConfigFileButton, &QOVAButton::clicked, this, [this] { importOpenButton(); });
}

QString QOVAConfigurationView::proposedFileName(const QString &productName)
{
    QString name = productName;
    // Only the space character is removed: for example, "My Box 2" gives "MyBox2Config.xml".
    name.remove(QLatin1Char(' '));
    return name + QStringLiteral("Config.xml");
}

QString QOVAConfigurationView::exportPath(const QString &chosen)
{
    // The import window lists ".xml" files only: a name typed without an
    // extension gets it, so the export can be found there again. A panel
    // that added it already (the desktop's does) leaves nothing to add.
    const QFileInfo file(chosen);
    // "/home/a/backup" becomes "/home/a/backup.xml". "backup.xml" and "backup.v2" keep their names
    // because each has a suffix. A path ending in a slash has no file name and is returned as it
    // is.
    if (file.suffix().isEmpty() && !file.fileName().isEmpty())
        return chosen + QStringLiteral(".xml");
    return chosen;
}

void QOVAConfigurationView::clickSExportButton()
{
    // The panel answers later, when the view may be gone; the guarded pointer lets the callback
    // see that.
    QPointer<QOVAConfigurationView> self(this);
    QOVACertificateFilePanels::shared().saveFile(
        proposedFileName(m_productName), {QStringLiteral("xml")}, [self](std::optional<QString> path) {
            // A cancelled panel gives no path, and nothing is exported.
            if (!self || !path)
                return;
            if (QOVAConfigurationViewDelegate *d = self->configurationDelegate())
                d->getConfigFile(self, exportPath(*path));
        });
}

void QOVAConfigurationView::importOpenButton()
{
    // Files only: a folder has nothing to send.
    QPointer<QOVAConfigurationView> self(this);
    QOVACertificateFilePanels::shared().chooseFile({QStringLiteral("xml")}, [self](std::optional<QString> path) {
        if (!self)
            return;
        // Cancel and OK are only logged. The chosen path is logged too before it goes to the
        // delegate.
        if (!path) {
            qInfo("Cancel");
            return;
        }
        qInfo("OK");
        qInfo("Test the path is %s", qUtf8Printable(*path));
        if (QOVAConfigurationViewDelegate *d = self->configurationDelegate())
            d->importConfigFileFromPC(self, *path);
    });
}
