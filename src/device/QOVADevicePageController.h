#pragma once
// The base of the device's settings page controllers: each is made by the
// device page controller with its page, is the page's delegate, and owns
// the page's records, their reads and their writes (one class per page,
// named after it: QOVAGeneralPageController, QOVAAudioSettingsPageController,
// ...). It knows the device page only as the host of its toasts and of the
// device's name.

#include "QOVASettingsPageController.h"
#include "models/QOVAJSONModel.h"

#include <functional>
#include <utility>

class QOVADeviceInfoViewController;

// Shared by the settings page controllers.
class QOVADevicePageController : public QOVASettingsPageController {
    Q_OBJECT
public:
    QOVADevicePageController(QOVADeviceInfoViewController *device, QOVADisplayBaseView *page, QOVAReadGate *gate);
    // The fields of a proposed write that differ from the record as last
    // read: what the user changed. The rest is taken from the fresh read.
    static QJsonObject changeFrom(const QJsonObject &record, const QJsonObject &proposed);

    // The payload model of a reply, or none when it carries another.
    template <typename Model>
    static std::shared_ptr<const Model> replyModel(const QOVAReplyObject &reply)
    {
        const auto *model = std::get_if<QOVAModelRef>(&reply);
        return model ? qova_model_cast<Model>(*model) : nullptr;
    }
    // A read whose reply holds the model gives its fields as the record;
    // any other reply is a failed read.
    template <typename Model>
    static QOVACompletionBlock recordOf(const RecordBlock &done, const QOVAFailureBlock &failed)
    {
        return [done, failed](const QOVAReplyObject &reply) {
            const auto typed = replyModel<Model>(reply);
            if (!typed) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no settings")));
                return;
            }
            done(typed->toJSONObject());
        };
    }
    // A change that may have given the device another name (an import, a
    // General write whose answer is not known): its name is read again, by
    // the device and not by a page (the user may have left it), and the
    // name it holds now is shown everywhere the device is. A read that
    // fails is made again a few times, a poll period apart, while the device
    // is there; when none could be read, the user is told so under the
    // device (subject, as asked).
    static void readNameAgain(const QOVANotificationWindow::Subject &subject);
    static void readNameAgain(const QString &serialNumber);
    // Logs a reply model as "<class> : <JSON>", secrets left out.
    static void logModel(const QOVAJSONModel &model);

protected:
    void readAgain(int read) override;
    QOVADeviceInfoViewController *device() const;
    // Asked first by a press for that request, before it starts anything
    // (a ticket, a control's state): when one of its kind is out for the
    // device (its controls held meanwhile, a press that came through all
    // the same), the user is told that one is under way, and true: the
    // press starts nothing, and the one out keeps its end.
    bool refuseUnderWay(QOVAUserRequest request, const QJsonObject &fields = {}) const;
    // A failure callback that logs "<logPrefix><reason>" and then takes the
    // read as failed (while the controller is there).
    QOVAFailureBlock readFailure(const char *logPrefix, int read = 0);
    // A read shown on the page: while the controller is there, the reply's
    // model is logged (`successLog`, then its fields) and handed with the
    // page to `show`; a reply without it goes to `failed`.
    template <typename Model, typename View, typename Show>
    QOVACompletionBlock shownOn(const char *successLog, const QOVAFailureBlock &failed, Show show)
    {
        QPointer<QOVADevicePageController> self(this);
        return [self, successLog, failed, show](const QOVAReplyObject &reply) {
            if (!self)
                return;
            const auto model = replyModel<Model>(reply);
            if (!model) {
                failed(QOVAFailure::unreadable(QStringLiteral("the reply holds no settings")));
                return;
            }
            logRead(successLog, *model);
            if (auto *page = qobject_cast<View *>(self->page()))
                show(page, model);
        };
    }
    // Logs `line`, then the model as logModel does.
    static void logRead(const char *line, const QOVAJSONModel &model);
    // Asks the device to restart; a refusal is said wherever the user is
    // (then refused, when given and the page is still there, is called).
    void sendRestart(QOVAFailureBlock refused = {});

private:
    QPointer<QOVADeviceInfoViewController> m_device;
};
