/*
 * Hands out the process-wide file panel. A panel installed through setShared takes precedence, and
 * setShared with null returns to the built-in desktop panel, which asks for one existing file.
 */
#include "QOVAOpenPanel.h"

#include "QOVADialog.h"
#include "QOVAFileDialogFolders.h"

#include <QFileDialog>
#include <QPointer>

namespace {

class DesktopOpenPanel : public QOVAOpenPanel {
public:
    void chooseFile(Completion done) override
    {
        // A dialog of the main window, modal for it.
        auto *dialog = new QFileDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setOption(QFileDialog::ReadOnly, true);   // no new folders
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        QOVAFileDialogFolders::prepare(dialog, QOVAFileDialogFolders::Kind::Certificates);
        // finished comes for accept and for reject alike, so done gets the first selected file or
        // nullopt; with the dialog as context, the connection goes when the dialog is deleted.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QStringList files = dialog->selectedFiles();
            if (result == QDialog::Accepted && !files.isEmpty())
                done(files.first());
            else
                done(std::nullopt);
        });
        QOVADialog::openModal(dialog, QOVADialog::Frame::Titled);
    }
};

std::shared_ptr<QOVAOpenPanel> &installedOpenPanel()
{
    // Empty until setShared installs a panel.
    static std::shared_ptr<QOVAOpenPanel> panel;
    return panel;
}

} // namespace

QOVAOpenPanel &QOVAOpenPanel::shared()
{
    static DesktopOpenPanel desktop;
    if (installedOpenPanel())
        return *installedOpenPanel();
    return desktop;
}

void QOVAOpenPanel::setShared(std::shared_ptr<QOVAOpenPanel> panel)
{
    installedOpenPanel() = std::move(panel);
}
