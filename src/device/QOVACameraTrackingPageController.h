#pragma once
// The controller of the tracking and framing page, and its delegate: it
// owns the page's three records (the tracking settings of four fields, the
// camera movement, the maximum zoom level), their reads, their writes over
// a read made just before and the ends of those writes. The page's Save is
// one action: the tracking record begins it and the zoom and movement
// writes that follow join it, so a write that cannot go out is said once.
// Each write is a request of the device's (QOVADeviceRequests): it goes on,
// and its end is told, wherever the user is.

#include "QOVADevicePageController.h"
#include "camera/QOVACameraTrackingDelegate.h"

class QOVACameraTrackingView;

class QOVACameraTrackingPageController : public QOVADevicePageController, public QOVACameraTrackingDelegate {
    Q_OBJECT
public:
    QOVACameraTrackingPageController(QOVADeviceInfoViewController *device, QOVACameraTrackingView *page);

    // QOVACameraTrackingDelegate
    void getAutoTrackingStatus() override;
    void setAutoTrackingStatus(bool groupFraming, bool talkerTracking, const QString &trackingSpeed,
                               const QString &framingSize) override;
    void getSmoothTrackingStatus() override;
    void setSmoothTracking(bool enable) override;
    void getMaximumZoomLevel() override;
    void setMaximumZoomLevel(const QString &level) override;
    bool refuseSaveUnderWay() override;

protected:
    void readAgain(int read) override;

private:
    // One write of the page's Save: the record with what the user picked,
    // undone alone when not saved. A write that cannot go out (its record
    // unread, or a write of it still in flight) is said, not only logged.
    void writeTracking(int read, QOVAUserRequest request, const QJsonObject &change);
};
