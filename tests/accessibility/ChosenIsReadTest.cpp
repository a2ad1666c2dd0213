// What a screen reader reads of the control the keys are on holds what is
// chosen there: Choose File the file chosen, and a locked Update that it
// needs the device's password (its name, then its description, as the
// platform's bridge passes them on). (An opened drop-down's current item and
// the country chosen in the set-up are told by focus events, which the Orca
// tests hear.)

#include "setup/wizard/SetupWizardTestSupport.h"

#include "QOVAButton.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVAInstallCertificateWindow.h"
#include "firmware/ui/QOVAFirmwareUpgradeCell.h"

#include <QTemporaryDir>

#include <functional>

using namespace wizardtest;

namespace {

// Answers Choose File of the certificate windows with one file.
class ChosenFile : public QOVACertificateFilePanels {
public:
    explicit ChosenFile(QString path)
        : m_path(std::move(path))
    {
    }
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done, path = m_path] { done(path); });
    }
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }

private:
    QString m_path;
};

class ChosenIsReadFixture : public WizardFixture {
protected:
    void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
    }
};

} // namespace

TEST_F(ChosenIsReadFixture, WhatIsChosenIsReadWhereTheKeysAre)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lobby-ca.pem"));
    QOVACertificateFilePanels::setShared(std::make_shared<ChosenFile>(file));
    struct Restore {
        ~Restore() { QOVACertificateFilePanels::setShared(nullptr); }
    } restore;

    std::unique_ptr<QWidget> window;
    struct Case {
        const char *name;
        // Gives the control the keys; false when it could not.
        std::function<bool()> arrange;
        // What is read of it (in its name, then its description).
        QString read;
    };
    const Case cases[] = {
        {"Choose File once a file is chosen",
         [&] {
             auto *install = new QOVAInstallCertificateWindow(420, 240);
             window.reset(install);
             activate(install);
             install->chooseButton()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(install->chooseButton(), Qt::Key_Return);
             return waitUntil([install] { return install->fileLabel()->stringValue() == QLatin1String("lobby-ca.pem"); })
                    && install->chooseButton()->hasFocus();
         },
         QStringLiteral("lobby-ca.pem")},
        {"Update of a row that asks for the device's password",
         [&] {
             QOVAFirmwareModelRef bar = QOVAFirmwareModel::make();
             bar->type = 2;
             bar->productId = QStringLiteral("6e17");
             bar->productName = QStringLiteral("Zentaro Halvex");
             bar->deviceName = QStringLiteral("Lobby");
             bar->version = QStringLiteral("1.1.5");
             bar->targetVersion = QStringLiteral("1.1.6");
             bar->upgradeState = 1;
             auto *row = new QOVAFirmwareUpgradeCell;
             window.reset(row);
             row->updateWithModel(bar);
             activate(row);
             row->updateButton()->setFocus(Qt::TabFocusReason);
             return row->updateButton()->hasFocus() && row->updateButton()->imageView()->isVisible();
         },
         qtTrId("STRING_UPDATE_NEEDS_PASSWORD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.arrange()) << "the keys could not be taken there";
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        ASSERT_TRUE(read);
        const QString said = read->text(QAccessible::Name) + QLatin1Char(' ') + read->text(QAccessible::Description);
        EXPECT_TRUE(said.contains(c.read)) << "read: " << qPrintable(said) << "; wanted: " << qPrintable(c.read);
    }
}
