#pragma once
// The controller of the General settings page, and its delegate: one
// record (name, country/region, time server mode and server, and the camera
// vivid mode on an Orbrin), read with the page and written over a read made
// just before. The name the device has goes to the device page (its side
// menu and the device list), read or saved.

#include "QOVADevicePageController.h"
#include "settings/QOVAGeneraDelegate.h"

class QOVAOrbrinGeneralView;

class QOVAGeneralPageController : public QOVADevicePageController, public QOVAGeneraDelegate {
    Q_OBJECT
public:
    QOVAGeneralPageController(QOVADeviceInfoViewController *device, QOVAOrbrinGeneralView *page,
                              const QString &productId);

    // QOVAGeneraDelegate
    void getGeneralInformation() override;
    void setGeneralInformationwitDeviceName(const QString &deviceName, const QString &countryRegion,
                                            const QString &ntpMode, const QString &ntpServer,
                                            bool cameraVividMode) override;
    void setGeneralInformationwitDeviceName(const QString &deviceName, const QString &countryRegion,
                                            const QString &ntpMode, const QString &ntpServer) override;

    // What a General write's end means wherever the user is (its page or
    // a set-up step): the name the device took shows everywhere the device
    // is shown; the network camera refuses a name it does not accept with
    // "Reject", which is said so (true then).
    static void showNameTaken(const QJsonObject &sent, const QString &serialNumber);
    static bool sayNameRejected(bool vasko, const QOVAFailure &reason, const QOVANotificationWindow::Subject &subject);

protected:
    void readAgain(int read) override;

private:
    // What the page proposes, less what it shows as the device had it, is
    // the user's change; it goes out over a fresh read of the settings.
    void writeGeneral(const QJsonObject &proposed);

    QString m_productId;
};
