#pragma once
// Error records of the device protocol: a domain, a code and a description.
// A firmware update's error carries, besides, what became of the update: a
// QOVAFailure, as the value it is.

#include "QOVAFailure.h"

#include <QString>
#include <QVariantMap>

class QOVAError {
public:
    // Domain of codes 1 to 7.
    static const QString kHIDErrorDomain;      // "QOVAUSBHIDErrorDomain"
    // Domain of errorCode(); used by the firmware update.
    static const QString kGenericErrorDomain;
    // userInfo key whose text is the description.
    static const QString kLocalizedDescriptionKey;  // "NSLocalizedDescription"

    enum Code {
        SetReportFailure = 1,
        MessageIDNotMatch = 2,
        ResponseNotCorrect = 3,
        ResponseOvertime = 4,
        GetResponseFailure = 5,
        SetReportRejected = 6,
        // Not sent: an earlier request under its message id got no answer,
        // and until that answer comes no other question can be told apart
        // from it.
        EarlierRequestUnanswered = 7,
    };

    QOVAError() = default;
    QOVAError(QString domain, int code, QVariantMap userInfo);

    static QOVAError errorSetReportFailure();
    static QOVAError errorMessageIDNotMatch();
    static QOVAError errorResponseNotCorrect();
    static QOVAError errorResponseOvertime();
    static QOVAError errorGetResponseFailure();
    static QOVAError errorSetReportRejected();
    static QOVAError errorEarlierRequestUnanswered();
    static QOVAError errorCode(int code, const QVariantMap &userInfo);
    // A firmware update that failed (domain of errorCode()): what became of
    // it, and the words told of it. ownWords: the update's own account of
    // this end (a call in progress, the firmware the device came back with,
    // a file refused); without them, words: those of the failure's cause.
    static QOVAError updateError(int code, const QOVAFailure &failure, const QString &words, bool ownWords);

    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    QVariantMap userInfo() const { return m_userInfo; }
    // The description text of codes 1 to 7, or the userInfo's description.
    QString localizedDescription() const;
    // What became of the firmware update (updateError); the default failure
    // for every other error.
    const QOVAFailure &failure() const { return m_failure; }
    // The description is the update's own account of its end, not the
    // words of its cause.
    bool hasOwnWords() const { return m_ownWords; }

private:
    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
    QOVAFailure m_failure;
    bool m_ownWords = false;
};
