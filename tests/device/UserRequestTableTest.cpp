// The table of the user's requests: every request has one row, and a row
// can be asked (it sends something and names itself); what each row's ends
// say.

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
                EXPECT_EQ(text, QOVADeviceRequests::leftUnsentText(subject.deviceName));
        }
    }
}
