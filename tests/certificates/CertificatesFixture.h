#pragma once
// The certificates page on the real application: a fixture whose file
// panels answer as the test says, and that opens the page of a device.

#include "device/DevicePageTestSupport.h"

#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVACertificatesView.h"

#include <QTimer>

namespace certificatestest {

// Answers the page's file panels as the test says, on a later turn of the
// event loop, and remembers what each was asked.
class ScriptedPanels : public QOVACertificateFilePanels {
public:
    std::optional<QString> nextChoice;
    std::optional<QString> nextSave;
    QStringList lastSuffixes;
    QString lastProposedName;
    int saveCount = 0;

    void chooseFile(const QStringList &suffixes, Completion done) override
    {
        lastSuffixes = suffixes;
        QTimer::singleShot(0, [done, answer = nextChoice] { done(answer); });
    }
    void saveFile(const QString &name, const QStringList &, Completion done) override
    {
        ++saveCount;
        lastProposedName = name;
        QTimer::singleShot(0, [done, answer = nextSave] { done(answer); });
    }
};

class CertificatesFixture : public devicetest::DevicePageFixture {
protected:
    void SetUp() override
    {
        DevicePageFixture::SetUp();
        panels = std::make_shared<ScriptedPanels>();
        QOVACertificateFilePanels::setShared(panels);
    }
    void TearDown() override
    {
        QOVACertificateFilePanels::setShared(nullptr);
        DevicePageFixture::TearDown();
    }

    // Opens the device page and its certificates entry; returns the page
    // once it is on screen.
    QOVACertificatesView *openCertificates(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        clickTab("STRING_ADMIN_SETTINGS");
        if (!devicetest::waitUntil([&] { return entryCell("STRING_CERTIFICATES") != nullptr; }))
            return nullptr;
        clickEntry("STRING_CERTIFICATES");
        if (!devicetest::waitUntil([&] { return page()->currentGetter() == QLatin1String("certificatesView"); }))
            return nullptr;
        return qobject_cast<QOVACertificatesView *>(page()->currentView());
    }

    std::shared_ptr<ScriptedPanels> panels;
};

} // namespace certificatestest
