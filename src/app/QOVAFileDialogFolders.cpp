#include "QOVAFileDialogFolders.h"
#include "util/QOVAUserDefaults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

namespace QOVAFileDialogFolders {

namespace {

// Each kind of file: the name its folder is remembered under, and the file
// suffix that tells it (certificates come in several, and are the rest).
struct KindEntry {
    Kind kind;
    const char *name;
    const char *suffix;
};

constexpr KindEntry kKinds[] = {
    {Kind::Configuration, "Configuration", "xml"},
    {Kind::DeviceLogs, "DeviceLogs", "zip"},
    {Kind::AudioTests, "AudioTests", "tar"},
    {Kind::Certificates, "Certificates", nullptr},
    {Kind::Firmware, "Firmware", "dfu"},
};

QString key(Kind kind)
{
    const char *name = "Firmware";
    for (const KindEntry &entry : kKinds) {
        if (entry.kind == kind)
            name = entry.name;
    }
    return QStringLiteral("FileDialogFolders/") + QLatin1String(name);
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// One size for every file dialog: the user sizes "the file dialog".
const char kSizeKey[] = "FileDialogFolders/DialogSize";

// The size the dialog opens at: the remembered one, never below what the
// dialog needs nor beyond the screen it opens on.
QSize openingSize(const QFileDialog *dialog)
{
    QSize size = qova_user_defaults()->value(QLatin1String(kSizeKey)).toSize();
    if (!size.isValid())
        size = defaultDialogSize();
    size = size.expandedTo(dialog->minimumSizeHint());
    const QWidget *anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    if (const QScreen *screen = anchor->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

// The detail list: size, type and date as wide as their widest entry, the
// name the rest, so that no column is cut to an ellipsis.
void fitColumns(QFileDialog *dialog)
{
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;   // the desktop's own dialog lays itself out
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(60);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace

Kind kindForSuffixes(const QStringList &suffixes)
{
    for (const QString &suffix : suffixes) {
        const QString s = suffix.toLower();
        for (const KindEntry &entry : kKinds) {
            if (entry.suffix && s == QLatin1String(entry.suffix))
                return entry.kind;
        }
    }
    return Kind::Certificates;
}

QString startFolder(Kind kind)
{
    const QString remembered = qova_user_defaults()->value(key(kind)).toString();
    if (isFolder(remembered))
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isFolder(documents))
        return documents;
    return QDir::homePath();
}

void remember(Kind kind, const QString &chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (!isFolder(folder))
        return;
    qova_user_defaults()->setValue(key(kind), folder);
}

QSize defaultDialogSize()
{
    // Room for the places beside a list whose dates, sizes and types show
    // whole - a certificate's type reads "DER/PEM/Netscape-encoded X.509
    // certificate" - with room left for the names.
    return QSize(900, 540);
}

void prepare(QFileDialog *dialog, Kind kind)
{
    dialog->setDirectory(startFolder(kind));
    fitColumns(dialog);
    dialog->resize(openingSize(dialog));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog] {
        qova_user_defaults()->setValue(QLatin1String(kSizeKey), dialog->size());
    });
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, kind] {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty())
            remember(kind, files.first());
    });
}

} // namespace QOVAFileDialogFolders
