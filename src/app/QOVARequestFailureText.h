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

inline QString requestFailureText(const QString &reason)
{
    return requestWentUnanswered(reason)
               ? qtTrId("NOTIFICATION_TIP_DEVICE_NO_ANSWER")
               : qtTrId("NOTIFICATION_TIP_READ_FAILED");
}
