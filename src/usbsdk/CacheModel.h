#pragma once
// The callbacks of one pending request, filed under its message id.

#include "QOVACallbacks.h"
#include "QOVARequestWatch.h"

#include <QString>

struct CacheModel {
    // Empty for a request without payload model (every PUT), "NSData" for a
    // raw-byte reply, else the class name of the payload model.
    QString classString;
    // The resource asked for: what a reply's status means can depend on it
    // (a sign-in's, under the message id of the password change too).
    QString url;
    QOVACompletionBlock completionSuccessBlock;
    QOVASuccessBlock successBlock;
    QOVAFailureBlock failureBlock;
    // The watch the request was issued under, held until the entry goes.
    QOVARequestWatch::Token watch;
};
