/*
 * Asks for one existing file. When a test chooser is set, it takes the request instead. Otherwise
 * a modal file dialog opens on the firmware folders, answers through the completion once and is
 * deleted when it closes; this call returns at once.
 */
#include "QOVAOpenPanel.h"

#include "QOVADialog.h"
#include "QOVAFileDialogFolders.h"

#include <QFileDialog>
#include <QPointer>

namespace {
QOVAOpenPanel::Chooser &chooser()
{
    // A function-local static, built empty on first use, so no chooser is set until setChooser
    // gives one.
    static QOVAOpenPanel::Chooser theChooser;
    return theChooser;
}
} // namespace

void QOVAOpenPanel::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

void QOVAOpenPanel::beginWithCompletionHandler(QWidget *parent, const QString &nameFilter,
                                               Completion completion, const QString &deviceSerial)
{
    if (chooser()) {
        chooser()(parent, nameFilter, std::move(completion));
        return;
    }
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter);
    QOVAFileDialogFolders::prepare(dialog, QOVAFileDialogFolders::Kind::Firmware);
    if (!deviceSerial.isEmpty())
        QOVADialog::setDevice(dialog, deviceSerial);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         // Only an accepted dialog gives 1 and its files. Any other end, device
                         // departure included, gives 0 with an empty list.
                         if (completion)
                             completion(result == QDialog::Accepted ? 1 : 0,
                                        result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
                     });
    QOVADialog::openModal(dialog, QOVADialog::Frame::Titled);
}
