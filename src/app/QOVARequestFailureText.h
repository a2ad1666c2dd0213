#pragma once
// The text a failure toast gives for a device request that did not go
// through: a device that gave no answer in time "did not answer"; any other
// failure (a refusal, a reply that could not be read) is a read that failed.

#include "QOVAError.h"

#include <QString>

// Whether the failure of a request is that the device gave no answer in time.
inline bool requestWentUnanswered(const QString &reason)
{
    return reason == QOVAError::errorResponseOvertime().localizedDescription();
}

// Whether a failed write is known not to have been taken: the device said
// so itself, with a status in a reply head that could be read ("Reject" for
// its 400, the "not correct" error for another status, or its own status
// text). Every other failure (no answer, no head or a head that could not
// be read, a reply under an id nothing waits under, a report that could not
// be sent) leaves it open whether the device took the write: what it holds
// is to be read again.
inline bool requestRefusedByDevice(const QString &reason)
{
    if (reason.isEmpty() || reason.startsWith(QLatin1String("Model decoding failed")))
        return false;
    const QOVAError notKnown[] = {QOVAError::errorSetReportFailure(), QOVAError::errorMessageIDNotMatch(),
                                  QOVAError::errorResponseOvertime(), QOVAError::errorGetResponseFailure()};
    for (const QOVAError &error : notKnown) {
        if (reason == error.localizedDescription())
            return false;
    }
    return true;
}

inline QString requestFailureText(const QString &reason)
{
    return requestWentUnanswered(reason)
               ? qtTrId("NOTIFICATION_TIP_DEVICE_NO_ANSWER")
               : qtTrId("NOTIFICATION_TIP_READ_FAILED");
}
