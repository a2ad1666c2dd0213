#pragma once
// The controllers of the settings pages that read and write records of
// several fields: each knows how its page's records are read from the
// device (for the fresh read before a write) and how the page reads them
// again. The device page controller makes one for each such page it builds
// and keeps it typed; the page's own reads, and what they show, stay with
// the device page controller, which is the page's delegate.

#include "QOVASettingsPageController.h"
#include "models/QOVAJSONModel.h"

#include <functional>
#include <utility>

class QOVADeviceInfoViewController;
class QOVAProvisionServerView;
class QOVAPasswordSettingsView;

// Shared by the page controllers below: the device page controller they
// read again through.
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
                failed(QStringLiteral("the reply holds no settings"));
                return;
            }
            done(typed->toJSONObject());
        };
    }
    // Logs a reply model as "<class> : <JSON>", secrets left out.
    static void logModel(const QOVAJSONModel &model);

protected:
    QOVADeviceInfoViewController *device() const { return m_device.data(); }
    // A failure callback that logs "<logPrefix><reason>" and then takes the
    // read as failed (while the controller is there).
    QOVAFailureBlock readFailure(const char *logPrefix, int read = 0);

private:
    QPointer<QOVADeviceInfoViewController> m_device;
};

// Provisioning server: url, user name, mode and server type.
class QOVAProvisionPageController : public QOVADevicePageController {
    Q_OBJECT
public:
    QOVAProvisionPageController(QOVADeviceInfoViewController *device, QOVAProvisionServerView *page);

    // The DHCP option follows the settings it was saved with. While those
    // wait for their fresh read, an option is kept back; it goes right after
    // them, or not at all when they are not sent.
    void settingsWaiting() { m_settingsWaiting = true; m_afterSettings = nullptr; }
    void settingsEnded(bool sent)
    {
        m_settingsWaiting = false;
        std::function<void()> next = std::exchange(m_afterSettings, nullptr);
        if (sent && next)
            next();
    }
    void afterSettings(std::function<void()> send)
    {
        if (m_settingsWaiting)
            m_afterSettings = std::move(send);
        else
            send();
    }

protected:
    void fetchRecord(int read, const RecordBlock &done, const QOVAFailureBlock &failed) override;
    void readAgain(int read) override;

private:
    bool m_settingsWaiting = false;
    std::function<void()> m_afterSettings;
};

// Password settings: the simple password check box, written alone.
class QOVAPasswordPageController : public QOVADevicePageController {
    Q_OBJECT
public:
    QOVAPasswordPageController(QOVADeviceInfoViewController *device, QOVAPasswordSettingsView *page);

protected:
    void fetchRecord(int read, const RecordBlock &done, const QOVAFailureBlock &failed) override;
    void readAgain(int read) override;
};
