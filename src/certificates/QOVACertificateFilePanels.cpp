/*
 * Provides the default file panels: desktop QFileDialogs opened modally with a titled frame, plus
 * a process-wide slot holding whichever panels are installed. Each choose or save call builds a
 * dialog that deletes itself on close and records it for closePanels. The call also wires the
 * dialog's finished signal to the completion. On acceptance the completion gets the first selected
 * path; otherwise it gets an empty optional.
 */
#include "QOVACertificateFilePanels.h"

#include "QOVAFileDialogFolders.h"

#include "QOVADialog.h"
#include "QOVAShell.h"

#include <QFileDialog>
#include <QList>
#include <QPointer>

#include <utility>

namespace {

QString nameFilter(const QStringList &suffixes)
{
    // No suffixes give an empty filter. For example, {"csr", "pem"} gives "*.csr *.pem".
    if (suffixes.isEmpty())
        return QString();
    QStringList patterns;
    for (const QString &suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    return patterns.join(QLatin1Char(' '));
}

class DesktopPanels final : public QOVACertificateFilePanels {
public:
    void chooseFile(const QStringList &suffixes, Completion done) override
    {
        auto *dialog = new QFileDialog(QOVAShell::parentWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setOption(QFileDialog::ReadOnly);
        QOVAFileDialogFolders::prepare(dialog, QOVAFileDialogFolders::kindForSuffixes(suffixes));
        if (!suffixes.isEmpty())
            dialog->setNameFilter(nameFilter(suffixes));
        finish(dialog, std::move(done));
    }

    void saveFile(const QString &name, const QStringList &suffixes, Completion done) override
    {
        saveFileTitled(QString(), name, suffixes, std::move(done));
    }

    void saveFileTitled(const QString &title, const QString &name, const QStringList &suffixes,
                        Completion done) override
    {
        auto *dialog = new QFileDialog(QOVAShell::parentWindow());
        if (!title.isEmpty())
            dialog->setWindowTitle(title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The kind's own pattern comes first, then "*" so other types stay allowed. With no
        // suffixes, the first entry is an empty string.
        dialog->setNameFilters({nameFilter(suffixes), QStringLiteral("*")});
        QOVAFileDialogFolders::prepare(dialog, QOVAFileDialogFolders::kindForSuffixes(suffixes));
        // A name typed without an extension gets the kind's own, before the
        // dialog asks whether to replace a file of the final name.
        if (!suffixes.isEmpty())
            dialog->setDefaultSuffix(suffixes.first());
        dialog->selectFile(name);
        finish(dialog, std::move(done));
    }

    void closePanels() override
    {
        // The list is swapped out before any dialog is rejected, so a panel opened from a
        // completion during this loop lands in the fresh list. Dialogs already deleted show as
        // null QPointers and are skipped.
        for (const QPointer<QFileDialog> &dialog : std::exchange(m_open, {})) {
            if (dialog)
                dialog->reject();
        }
    }

private:
    void finish(QFileDialog *dialog, Completion done)
    {
        // Dialogs already gone are dropped first, so the list does not keep growing with dead
        // entries.
        m_open.removeIf([](const QPointer<QFileDialog> &open) { return open.isNull(); });
        m_open.append(dialog);
        // The completion lives in a shared holder. The first run moves it out and empties the
        // holder, so a second finished signal calls nothing.
        auto shared = std::make_shared<Completion>(std::move(done));
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, shared](int result) {
            if (!*shared)
                return;
            Completion callback = std::move(*shared);
            *shared = nullptr;
            const QStringList files = dialog->selectedFiles();
            if (result == QDialog::Accepted && !files.isEmpty())
                callback(files.first());
            else
                callback(std::nullopt);
        });
        QOVADialog::openModal(dialog, QOVADialog::Frame::Titled);
    }

    QList<QPointer<QFileDialog>> m_open;
};

std::shared_ptr<QOVACertificateFilePanels> &installed()
{
    static std::shared_ptr<QOVACertificateFilePanels> panels;
    return panels;
}

} // namespace

QOVACertificateFilePanels &QOVACertificateFilePanels::shared()
{
    // The desktop panels are created lazily on first use. setShared(nullptr) empties the slot, so
    // the next call builds desktop panels again.
    if (!installed())
        installed() = std::make_shared<DesktopPanels>();
    return *installed();
}

void QOVACertificateFilePanels::setShared(std::shared_ptr<QOVACertificateFilePanels> panels)
{
    installed() = std::move(panels);
}
