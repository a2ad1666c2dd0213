#pragma once
// What a failed device request means, and the text a toast gives for it.
// Failures travel as their description texts; these functions sort them:
//   - the device refused it (its 400 "Reject", or the device's own status
//     text: for a password change any status's, for a sign-in a 4xx's):
//     the device holds what it held;
//   - it was not sent, held behind an earlier request the device never
//     answered (QOVAError::errorEarlierRequestUnanswered): the device holds
//     what it held, and nothing else can be asked under that message id
//     until the device is plugged in again;
//   - anything else (no answer in time, another status such as a 500, a
//     reply that could not be read, a send that failed): not known whether
//     the device took it; what it holds is to be read again.

#include "QOVAError.h"

#include <QString>

// Whether the failure of a request is that the device gave no answer in time.
inline bool requestWentUnanswered(const QString &reason)
{
    return reason == QOVAError::errorResponseOvertime().localizedDescription();
}

// Whether a request was not sent because the device did not answer an
// earlier request under its message id (the same change asked again is
// sent; anything else is not, until that answer comes, which it may never
// do: it is told so at once).
inline bool requestHeldBehindUnanswered(const QString &reason)
{
    return reason == QOVAError::errorEarlierRequestUnanswered().localizedDescription();
}

// Whether a failed write is known not to have been taken because the device
// refused it, with a status in a reply head that could be read: "Reject" for
// its 400, or its own status text where a request passes that on (a
// sign-in's 4xx, a password change's every status). Every other failure (no
// answer, another status such as a 500, no head or a head that could not be
// read, a reply under an id nothing waits under, a report that could not be
// sent, a request held behind an unanswered one) is no refusal: it leaves
// open whether the device took the write, or says it was never sent; either
// way what the device holds is to be read again.
inline bool requestRefusedByDevice(const QString &reason)
{
    if (reason.isEmpty() || reason.startsWith(QLatin1String("Model decoding failed")))
        return false;
    const QOVAError notRefusals[] = {
        QOVAError::errorSetReportFailure(),   QOVAError::errorMessageIDNotMatch(),
        QOVAError::errorResponseNotCorrect(), QOVAError::errorResponseOvertime(),
        QOVAError::errorGetResponseFailure(), QOVAError::errorEarlierRequestUnanswered(),
    };
    for (const QOVAError &error : notRefusals) {
        if (reason == error.localizedDescription())
            return false;
    }
    return true;
}

// The text for a request held behind an earlier one the device never
// answered: the device, named, did not answer an earlier change, and is to
// be unplugged and plugged in again. deviceName empty: "The device" (for a
// toast that names the device on its own subject line, as a page's does).
inline QString earlierChangeUnansweredText(const QString &deviceName)
{
    return deviceName.isEmpty() ? qtTrId("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED")
                                : qtTrId("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED_NAMED").arg(deviceName);
}

inline QString requestFailureText(const QString &reason, const QString &deviceName = QString())
{
    if (requestHeldBehindUnanswered(reason))
        return earlierChangeUnansweredText(deviceName);
    return requestWentUnanswered(reason) ? qtTrId("NOTIFICATION_TIP_DEVICE_NO_ANSWER")
                                         : qtTrId("NOTIFICATION_TIP_READ_FAILED");
}

// Whether the device answered with a status that is no refusal (a 500: it
// is busy or failed inside), in a reply head that could be read.
inline bool requestFailedOnDevice(const QString &reason)
{
    return reason == QOVAError::errorResponseNotCorrect().localizedDescription();
}

// The text for a failed sign-in: "check the password" only when the device
// refused the password; one the device answered with another status (busy,
// an internal error) says the device could not sign in now; one the device
// did not answer (or whose answer could not be read) says so, and one held
// behind an unanswered request says what to do.
inline QString signInFailureText(const QString &reason, const QString &deviceName = QString())
{
    if (requestRefusedByDevice(reason))
        return qtTrId("NOTIFICATION_TIP_LOGIN_FAILED");
    if (requestHeldBehindUnanswered(reason))
        return earlierChangeUnansweredText(deviceName);
    if (requestFailedOnDevice(reason))
        return qtTrId("NOTIFICATION_TIP_LOGIN_DEVICE_ERROR");
    return qtTrId("NOTIFICATION_TIP_LOGIN_NO_ANSWER");
}
