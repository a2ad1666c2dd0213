// A toast shows its whole message: every end a device request can tell,
// at the application's font and at a larger one, with and without the
// line naming the device.

#include "ShellTestSupport.h"

#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "device/QOVADeviceRequests.h"
#include "device/QOVAUserRequestTable.h"

#include <QFontMetricsF>
#include <QSet>

using namespace shelltest;

namespace {

class ToastTest : public ShellFixture {};

// The label's rectangle in the toast's coordinates.
QRect inToast(const QOVANotificationWindow &toast, const QWidget *label)
{
    return QRect(label->mapTo(&toast, QPoint(0, 0)), label->size());
}

} // namespace

TEST_F(ToastTest, EveryEndOfTheRequestsIsShownWholeAtTwoFontSizes)
{
    // A device line as long as a named twin's ("name (serial)").
    const QString device = QStringLiteral("Halvex Conference Room East (VSTWIN2)");
    QStringList ends;
    const auto add = [&](const char *key) {
        if (!key)
            return;
        QString text = qtTrId(key);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(device);
        if (!ends.contains(text))
            ends << text;
    };
    for (const QOVAUserRequestRow &row : QOVAUserRequestTable::rows()) {
        for (const char *key : {row.doneText, row.refusedText, row.notKnownText, row.unreadText,
                                row.deviceFailedText, row.notSentText, row.departedText})
            add(key);
    }
    // Held behind an earlier change left unanswered, and a departure in the
    // words every row without its own shares.
    add("NOTIFICATION_TIP_EARLIER_CHANGE_UNANSWERED");
    ends << QOVADeviceRequests::departedText(device);
    ASSERT_GT(ends.size(), 20);

    QOVANotificationWindow toast;
    for (const QString &subject : {QString(), device}) {
        toast.setSubjectString(subject);
        for (const QString &text : ends) {
            toast.setContentString(text);
            // The application's sizes (12 the message, 11 its device line),
            // and half as large again, taken while the message is shown.
            for (const double scale : {1.0, 1.5}) {
                SCOPED_TRACE(qPrintable(QStringLiteral("x%1, device line '%2': %3").arg(scale).arg(subject, text)));
                toast.contentLabel()->setFont(fontWithSFProDisplay(12 * scale, QOVAFontRegular));
                toast.subjectLabel()->setFont(fontWithSFProDisplay(11 * scale, QOVAFontBold));
                QOVALabel *label = toast.contentLabel();
                // Nothing cut short, and the label as tall as its text needs.
                EXPECT_EQ(label->textString(), text);
                EXPECT_LE(label->textSize(label->width()).height(), label->height());
                // Every line drawn inside the label, its ascenders and
                // descenders too; the label inside the toast.
                const QFontMetricsF metrics(label->font());
                for (const QOVALabel::DrawnLine &line : label->drawnLines()) {
                    EXPECT_GE(line.baseline.y() - metrics.ascent(), 0.0) << qPrintable(line.text);
                    EXPECT_LE(line.baseline.y() + metrics.descent(), label->height()) << qPrintable(line.text);
                }
                EXPECT_TRUE(toast.rect().contains(inToast(toast, label)));
                if (!subject.isEmpty()) {
                    const QRect line = inToast(toast, toast.subjectLabel());
                    EXPECT_TRUE(toast.rect().contains(line));
                    EXPECT_GE(line.height(), QFontMetricsF(toast.subjectLabel()->font()).lineSpacing());
                    EXPECT_LE(line.bottom(), inToast(toast, label).top()) << "the device line over the message";
                }
            }
        }
    }
}
