#pragma once
// The controller of the Miscellaneous page, and its delegate: power
// injector and compatible mode (and the microphones) are one record,
// written over a read made just before (the power injector, which the page
// has no control for, stays the device's); the stereo switch is a record of
// its own, written alone.

#include "QOVADevicePageController.h"
#include "settings/QOVAMiscellaneousViewDelegate.h"

class QOVAMiscellaneousView;

class QOVAMiscellaneousPageController : public QOVADevicePageController, public QOVAMiscellaneousViewDelegate {
    Q_OBJECT
public:
    QOVAMiscellaneousPageController(QOVADeviceInfoViewController *device, QOVAMiscellaneousView *page);

    // QOVAMiscellaneousViewDelegate
    void getMiscellaneousInformation() override;
    void setMiscellaneousStatus(bool powerInjector, bool compatibleMode) override;
    void setIntegratedMicrophones(bool enable) override;
    void getAudioStereo() override;
    void setAudioStereo(bool enable) override;
    void sendDeviceRestart() override;

protected:
    void readAgain(int read) override;

private:
    QOVAMiscellaneousView *miscellaneousPage() const;
    // A switch written; its failure is said even when the page is gone by
    // then; a microphones flip not saved closes its restart prompt.
    void writeMiscellaneous(int read, int tag, QOVAUserRequest request, const QJsonObject &change);
};
