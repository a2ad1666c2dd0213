#pragma once
// The controller of the Lab Features page, and its delegate: the
// conversation and lecture modes, each read with the page and written alone.
// A failed mode change puts the page's switch back, says so, and asks the
// device again: a change that failed on the way back (the device took it)
// is shown as the device has it once the answer comes.

#include "QOVADevicePageController.h"
#include "settings/QOVALabFeatureDelegate.h"

class QOVALabFeatureViewInterface;

class QOVALabFeaturePageController : public QOVADevicePageController, public QOVALabFeatureDelegate {
    Q_OBJECT
public:
    QOVALabFeaturePageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page);

    // QOVALabFeatureDelegate
    void requestConversationModeInformation() override;
    void setconversationMode(bool enable) override;
    void requestLectureModeInformation() override;
    void setLectureMode(bool enable) override;

private:
    QOVALabFeatureViewInterface *labPage() const;
    // A mode's write was not saved: said once, and the read that follows
    // adds no second toast.
    void modeNotSaid();
};
