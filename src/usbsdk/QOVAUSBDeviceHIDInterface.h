#pragma once
// One device's request channel over its HID interface. A family object hands
// it each request as a head ({"url", "type", "msg_id"}), an optional body and
// the callbacks to run when the reply arrives. The callbacks are filed under
// the message id; the request is framed into feature reports and sent; when
// the device's input report says a reply is ready, the reply is read on the
// HID discovery thread and dispatched on the main thread.
//
// Requests are issued from the main thread. Every callback runs on the main
// thread. Feature transfers of one device never interleave. A reply goes only
// to the request it answers (QOVAPendingRequests): a request waits while
// another question is out under its message id. Every request ends while
// its device is there: a reply that does not come in time fails it
// (QOVAReplyBounds gives each message's time).

#include "QOVACallbacks.h"
#include "catalogue/QOVARequestCatalogue.h"
#include "platform/Hid.h"
#include "platform/Usb.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QOVAUSBDeviceHIDInterface {
public:
    // Registers the input-report handler on the HID device.
    QOVAUSBDeviceHIDInterface(platform::UsbDeviceRef deviceInterface,
                              platform::HidDeviceRef deviceRef);
    // Stops input-report delivery and the timers. The device has gone:
    // requests still waiting for a reply, or held back, end without any
    // callback (their callers' pages go with the device). A reply read
    // before the device left still ends the request it answers, on the main
    // thread; what it does not answer ends then, without callback.
    ~QOVAUSBDeviceHIDInterface();

    QOVAUSBDeviceHIDInterface(const QOVAUSBDeviceHIDInterface &) = delete;
    QOVAUSBDeviceHIDInterface &operator=(const QOVAUSBDeviceHIDInterface &) = delete;

    // A GET. className names the payload model that parses the reply body,
    // "NSData" hands over the raw reply bytes. While a long request (a log
    // fetch, the audio test, a remote-control upgrade) waits, a GET other
    // than the end of the audio test is held back: sent once that wait is
    // over, its own time starting then. repeat (the catalogue's, for every
    // request): whether it may go behind an identical one whose reply has
    // not come (QOVAPendingRequests).
    void getInformationFromUSBDevice(const QString &className, const QJsonObject &head,
                                     QOVACompletionBlock completion, QOVAFailureBlock failure,
                                     QOVARepeat repeat);

    // A PUT with a JSON body (none when body is empty). success gets "Success!".
    void putInformationToUSBDevice(const QJsonObject &head,
                                   const std::optional<QJsonObject> &body,
                                   QOVASuccessBlock success, QOVAFailureBlock failure,
                                   QOVARepeat repeat);

    // A PUT whose body is the contents of a file; an unreadable file sends the
    // head alone.
    void putFileDataToUSBDevice(const QJsonObject &head, const QString &filePath,
                                QOVASuccessBlock success, QOVAFailureBlock failure,
                                QOVARepeat repeat);

    // Makes the next reply read stop before its next transfer.
    void setCancel(bool cancel);
    bool isCancel() const;
    bool isRemoteControl() const;

    // Run when the reply to message 21 arrives.
    void setNotificationBlock(QOVAVoidBlock block);
    // Progress of a remote-control upgrade: the share of the reports of its
    // file the video bar has taken, told after each one it takes (on the main
    // thread, while the file is sent: the block must not ask the device
    // anything). Nothing is told before the first report is taken, nor after
    // a report the bar refused. At 1 the whole file is with the bar, which
    // installs it on the remote control until it replies.
    void setProgressBlock(QOVAProgressBlock block);

    platform::HidDeviceRef deviceRef() const;
    platform::UsbDeviceRef deviceInterface() const;

    // Message id and url of the last request (the url of GETs only).
    QString messageID() const;
    QString messageURL() const;

    struct Impl;

private:
    void putInformation(const QJsonObject &head, const QByteArray *body, uint8_t dataType,
                        QOVASuccessBlock success, QOVAFailureBlock failure, QOVARepeat repeat);

    std::shared_ptr<Impl> d;
};

using QOVAUSBDeviceHIDInterfaceRef = std::shared_ptr<QOVAUSBDeviceHIDInterface>;
