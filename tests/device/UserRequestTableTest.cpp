// The table of the user's requests: every request has one row, and a row
// can be asked (it sends something and names itself); what each row's ends
// say.

#include "QOVATranslations.h"
#include "device/QOVADeviceRequests.h"
#include "device/QOVAUserRequestTable.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

TEST(UserRequestTable, EveryRequestHasOneRowThatSends)
{
    const auto &rows = QOVAUserRequestTable::rows();
    QSet<int> requests;
    QSet<QString> names;
    for (const QOVAUserRequestRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(requests.contains(int(row.request))) << "two rows for one request";
        requests.insert(int(row.request));
        // The name is the kind a request is held under: one each.
        EXPECT_FALSE(names.contains(QString::fromLatin1(row.name))) << "two rows share a name";
        names.insert(QString::fromLatin1(row.name));
        // (A row carried by machinery of its own sends nothing here.)
        EXPECT_NE(bool(row.send), row.carried) << "a row that sends nothing, or one carried that sends";
        EXPECT_EQ(&QOVAUserRequestTable::row(row.request), &row);
    }
    // Every request of the enum, up to its count, has its row.
    for (int request = 0; request < int(QOVAUserRequest::Count); ++request)
        EXPECT_TRUE(requests.contains(request)) << "no row for request " << request;
    EXPECT_EQ(rows.size(), std::size_t(QOVAUserRequest::Count));
}

// An end before anything reached the device (nothing sent, or the device
// gone first) never says the change may have been made or saved: the
// device left before it was sent, or it could not be sent.
TEST(UserRequestTable, AnEndBeforeAnythingWasSentSaysNothingChanged)
{
    QOVANotificationWindow::Subject subject;
    subject.deviceName = QStringLiteral("Lab Bar");
    subject.serialNumber = QStringLiteral("ORTABLE");
    const QString mayNotBeSaved = QOVADeviceRequests::departedText(subject.deviceName);
    for (const QOVAUserRequestRow &row : QOVAUserRequestTable::rows()) {
        SCOPED_TRACE(row.name);
        const struct {
            const char *what;
            QOVAFailure failure;
        } causes[] = {
            {"not routed", QOVAFailure::notSent(QStringLiteral("not routed"))},
            {"left before it was sent", QOVAFailure::leftUnsent(QStringLiteral("the device left before it was sent"))},
        };
        for (const auto &cause : causes) {
            SCOPED_TRACE(cause.what);
            const QOVADeviceRequests::Ended end{row.request, QOVADeviceRequests::endOf(cause.failure), {}, {}, {},
                                                cause.failure, subject};
            EXPECT_EQ(end.end, QOVADeviceRequests::End::NotSent);
            const QString text = QOVADeviceRequests::endText(end);
            EXPECT_NE(text, mayNotBeSaved);
            // Nor that the device did not answer: it was never asked (a row
            // with one failure text for every end, a download, aside).
            if (row.notKnownText && !(row.refusedText && qstrcmp(row.notKnownText, row.refusedText) == 0))
                EXPECT_NE(text, qtTrId(row.notKnownText));
            if (cause.failure.isDeparture() && !row.departedText)
                EXPECT_EQ(text, QOVADeviceRequests::leftUnsentText(row.kind, subject.deviceName));
        }
    }
}

namespace {

// Every cause a failure can have.
std::vector<QOVAFailure::Cause> everyCause()
{
    using C = QOVAFailure::Cause;
    return {C::Refused, C::DeviceFailed, C::NoAnswer, C::Unreadable, C::NotSent,   C::PartSent,
            C::HeldBehind, C::Departed, C::LeftUnsent, C::Quit,  C::QuitUnsent, C::Withdrawn};
}

// The word of its kind a departure's text holds.
const char *departureWord(QOVARequestKind kind)
{
    switch (kind) {
    case QOVARequestKind::Change:
        return "change";
    case QOVARequestKind::SignIn:
        return "sign-in";
    case QOVARequestKind::Download:
        return "download";
    case QOVARequestKind::Restart:
        return "restarting";
    case QOVARequestKind::Read:
        return "read";
    }
    return "?";
}

} // namespace

// Every row's every end, in English, against what the row is: a request
// that changes nothing (a sign-in, a download, a restart, a read) never
// speaks of a change; a departure says what was cut (the sign-in or the
// download did not finish, the device was restarting); and an end says
// that something is read again only where that read is made (the page that
// asked still there, or the name read wherever the user is).
TEST(UserRequestTable, EveryEndIsToldInTheWordsOfWhatTheRequestWas)
{
    if (qtTrId("NOTIFICATION_TIP_NOT_SENT") == QLatin1String("NOTIFICATION_TIP_NOT_SENT"))
        ASSERT_FALSE(QOVATranslations::installAll(QLocale(QLocale::English)).isEmpty());
    QOVANotificationWindow::Subject subject;
    subject.deviceName = QStringLiteral("Lab Bar");
    subject.serialNumber = QStringLiteral("ORWORDS");
    const QStringList changeWords{QStringLiteral("the change"), QStringLiteral("nothing was changed"),
                                  QStringLiteral("saved")};
    int readAgainSaid = 0;
    for (const QOVAUserRequestRow &row : QOVAUserRequestTable::rows()) {
        SCOPED_TRACE(row.name);
        // The texts that say what is read again are chosen by the end, not
        // given by a row (but for a firmware version's read, the row's own).
        for (const char *own : {row.unreadText, row.deviceFailedText, row.notKnownText})
            EXPECT_FALSE(own && qtTrId(own).contains(QLatin1String("read again"))
                         && row.readAfter != QOVAReadAfter::Version)
                << own;
        for (const QOVAFailure::Cause cause : everyCause()) {
            SCOPED_TRACE(QOVAFailure::causeName(cause));
            const QOVAFailure failure(cause, QStringLiteral("why"), cause == QOVAFailure::Cause::Refused ? 400 : 0);
            for (const bool pageShown : {false, true}) {
                for (const QJsonObject &asked : {QJsonObject{}, QJsonObject{{"device_name", "Atrium"}}}) {
                    SCOPED_TRACE(pageShown ? "the page is there" : "the page is gone");
                    SCOPED_TRACE(asked.isEmpty() ? "no name asked" : "a name asked");
                    QOVADeviceRequests::Ended end{row.request, QOVADeviceRequests::endOf(failure), asked, {}, {},
                                                  failure, subject, asked, pageShown};
                    const QString text = QOVADeviceRequests::endText(end);
                    if (row.kind != QOVARequestKind::Change) {
                        for (const QString &word : changeWords)
                            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << qPrintable(text);
                    }
                    const bool departure = failure.isDeparture() && !row.departedText;
                    if (departure && failure.leavesOpen()) {
                        EXPECT_EQ(text, QOVADeviceRequests::departedText(row.kind, subject.deviceName));
                        EXPECT_TRUE(text.contains(QLatin1String(departureWord(row.kind)), Qt::CaseInsensitive))
                            << qPrintable(text);
                    }
                    // "Read again" only where the read follows; and where it
                    // follows an answer unread or an error of the device's
                    // own, it is said.
                    const bool saysReadAgain = text.contains(QLatin1String("read again"));
                    const bool follows = QOVADeviceRequests::readFollows(end);
                    if (saysReadAgain)
                        EXPECT_TRUE(follows) << qPrintable(text);
                    const auto words = failure.words();
                    if (follows
                        && (words == QOVAFailure::Words::Unreadable || words == QOVAFailure::Words::DeviceError))
                        EXPECT_TRUE(saysReadAgain) << qPrintable(text);
                    // Which read follows, by the row's declaration.
                    if (follows) {
                        switch (row.readAfter) {
                        case QOVAReadAfter::None:
                            ADD_FAILURE() << "a read follows a row that declares none";
                            break;
                        case QOVAReadAfter::PageRecord:
                            EXPECT_TRUE(pageShown) << "the page that would read again is gone";
                            break;
                        case QOVAReadAfter::Name:
                            break;
                        case QOVAReadAfter::PageRecordElseName:
                            EXPECT_TRUE(pageShown || !asked.isEmpty()) << "nothing reads again";
                            break;
                        case QOVAReadAfter::Version:
                            break;
                        }
                    }
                    readAgainSaid += saysReadAgain ? 1 : 0;
                    // What the record or the name read says.
                    if (saysReadAgain && row.readAfter != QOVAReadAfter::Version)
                        EXPECT_EQ(text.contains(QLatin1String("Its name")),
                                  row.readAfter == QOVAReadAfter::Name || !pageShown)
                            << qPrintable(text);
                }
            }
        }
    }
    EXPECT_GT(readAgainSaid, 0);
}
