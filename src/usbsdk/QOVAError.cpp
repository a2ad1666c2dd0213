/*
 * Builds QOVAError values. Each HID error (codes 1 to 7) goes through hidError, which stores a
 * fixed description under kLocalizedDescriptionKey in the HID domain. errorCode and updateError
 * make errors of the generic domain, and updateError also keeps the update's failure and whether
 * the words are its own. localizedDescription reads the stored description back and falls back to
 * a text built from the domain and code.
 */
#include "QOVAError.h"

const QString QOVAError::kHIDErrorDomain = QStringLiteral("QOVAUSBHIDErrorDomain");
const QString QOVAError::kGenericErrorDomain = QStringLiteral("org.orvalinde.ErrorDomain");
const QString QOVAError::kLocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");

namespace {
// Every HID error is made here, so its description always sits in userInfo, where
// localizedDescription finds it before any fallback.
QOVAError hidError(int code, const char *text)
{
    QVariantMap info;
    info.insert(QOVAError::kLocalizedDescriptionKey, QString::fromUtf8(text));
    return QOVAError(QOVAError::kHIDErrorDomain, code, info);
}
} // namespace

QOVAError::QOVAError(QString domain, int code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

QOVAError QOVAError::errorSetReportFailure()
{
    return hidError(SetReportFailure, "Set reprort failure. Probably the USB-HID Have crashed.");
}

QOVAError QOVAError::errorMessageIDNotMatch()
{
    return hidError(MessageIDNotMatch,
                    "Bad report response. Probably the USB-HID information have gone.");
}

QOVAError QOVAError::errorResponseNotCorrect()
{
    return hidError(ResponseNotCorrect,
                    "Bad report response. Probably the USB-HID head information have some issue.");
}

QOVAError QOVAError::errorResponseOvertime()
{
    return hidError(ResponseOvertime, "Bad report response. USB-HID Response over time.");
}

QOVAError QOVAError::errorGetResponseFailure()
{
    return hidError(GetResponseFailure, "Bad reprort response. Probably the USB-HID Have crashed.");
}

QOVAError QOVAError::errorSetReportRejected()
{
    return hidError(SetReportRejected, "Reject");
}

QOVAError QOVAError::errorEarlierRequestUnanswered()
{
    return hidError(EarlierRequestUnanswered,
                    "Not sent. The USB-HID device did not answer an earlier request under this "
                    "message id.");
}

QOVAError QOVAError::errorCode(int code, const QVariantMap &userInfo)
{
    return QOVAError(kGenericErrorDomain, code, userInfo);
}

QOVAError QOVAError::updateError(int code, const QOVAFailure &failure, const QString &words, bool ownWords)
{
    // The words go into userInfo so that localizedDescription returns them as given. An empty
    // QString is still a valid QVariant, so it is returned as is rather than replaced by the
    // fallback.
    QOVAError error(kGenericErrorDomain, code, {{kLocalizedDescriptionKey, words}});
    error.m_failure = failure;
    error.m_ownWords = ownWords;
    return error;
}

QString QOVAError::localizedDescription() const
{
    // A missing key yields an invalid QVariant, and only then is the fallback built. For example,
    // errorCode(5, {}) gives a text ending in "error 5.".
    const QVariant text = m_userInfo.value(kLocalizedDescriptionKey);
    if (text.isValid())
        return text.toString();
    return QStringLiteral("The operation couldn’t be completed. (%1 error %2.)")
        .arg(m_domain)
        .arg(m_code);
}
