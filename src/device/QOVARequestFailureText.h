#pragma once
// The texts a toast gives for a failed device request, chosen by the
// failure's cause (QOVAFailure), never by its text.

#include "QOVAFailure.h"

#include <QString>

// The text for a request held behind an earlier one the device never
// answered readably: the device, named, is to be unplugged and plugged in
// again. deviceName empty: "the device" (for a toast that names the device
// on its own subject line, as a page's does).
inline QString earlierChangeUnansweredText(const QString &deviceName)
{
    return deviceName.isEmpty() ? qtTrId("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED")
                                : qtTrId("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED_NAMED").arg(deviceName);
}

// The text for a read that failed.
inline QString requestFailureText(const QOVAFailure &failure, const QString &deviceName = QString())
{
    switch (failure.words()) {
    case QOVAFailure::Words::HeldBehind:
        return earlierChangeUnansweredText(deviceName);
    case QOVAFailure::Words::NoAnswer:
        return qtTrId("NOTIFICATION_TIP_DEVICE_NO_ANSWER");
    case QOVAFailure::Words::Refusal:
    case QOVAFailure::Words::DeviceError:
    case QOVAFailure::Words::Unreadable:
    case QOVAFailure::Words::NotSent:
    case QOVAFailure::Words::Departure:
    case QOVAFailure::Words::Silent:
        break;
    }
    return qtTrId("NOTIFICATION_TIP_READ_FAILED");
}

// The text for a failed sign-in, by what became of it: "check the password"
// only when the device refused the password; one the device answered with
// an error of its own says the device could not sign in now; one that got
// no answer in time says so, one whose answer could not be read (or whose
// send broke off) says that; one that never left says it could not be
// sent; one held behind an unanswered request says what to do; one whose
// device left says the device is gone. One ended by the application's quit
// or called off by the user says nothing (empty).
inline QString signInFailureText(const QOVAFailure &failure, const QString &deviceName = QString())
{
    switch (failure.words()) {
    case QOVAFailure::Words::Refusal:
        return qtTrId("NOTIFICATION_TIP_LOGIN_FAILED");
    case QOVAFailure::Words::HeldBehind:
        return earlierChangeUnansweredText(deviceName);
    case QOVAFailure::Words::DeviceError:
        return qtTrId("NOTIFICATION_TIP_LOGIN_DEVICE_ERROR");
    case QOVAFailure::Words::Unreadable:
        return qtTrId("NOTIFICATION_TIP_LOGIN_ANSWER_UNREAD");
    case QOVAFailure::Words::NoAnswer:
        return qtTrId("NOTIFICATION_TIP_LOGIN_NO_ANSWER");
    case QOVAFailure::Words::NotSent:
        return qtTrId("NOTIFICATION_TIP_LOGIN_NOT_SENT");
    case QOVAFailure::Words::Departure:
        return qtTrId("NOTIFICATION_TIP_LOGIN_DEVICE_LEFT");
    case QOVAFailure::Words::Silent:
        return QString();
    }
    return QString();
}
