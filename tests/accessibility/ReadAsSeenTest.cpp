// What a screen reader reads of a page or an alert is what the eye sees, on
// the real application with simulated devices: the status pages' titles
// and values in the order they are seen, the factory reset's alert titled by
// what it asks with its icon left out, and the About window's version among
// the lines read as it opens.

#include "camera/CameraPageTestSupport.h"

#include "QOVAAboutWindow.h"
#include "QOVALabel.h"
#include "settings/QOVAFactoryResetView.h"

#include <QMenuBar>
#include <QMessageBox>

using namespace cameratest;

namespace {

// The texts a screen reader finds under the interface, in the order it
// reads them (the tree's), each with where it is drawn.
struct Text {
    QString name;
    QRect place;
};
void collectTexts(QAccessibleInterface *iface, QWidget *window, QList<Text> &texts)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        auto *widget = qobject_cast<QWidget *>(child->object());
        if (widget && !widget->isVisible())
            continue;
        if (child->role() == QAccessible::StaticText && widget && !child->text(QAccessible::Name).isEmpty())
            texts.append({child->text(QAccessible::Name), QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())});
        collectTexts(child, window, texts);
    }
}

class ReadAsSeenFixture : public CameraPageFixture {};

} // namespace

// Each family's status page: two texts on one line (a title and its value)
// are read left to right, one after the other, with nothing of another line
// between them.
TEST_F(ReadAsSeenFixture, StatusPagesAreReadInTheOrderTheyAreSeen)
{
    const struct {
        sim::Family family;
        const char *serial;
        const char *firmware;
        const char *getter;
        int rows;   // the fewest lines of a title and its value
    } devices[] = {
        {sim::Family::Orbrin, "ORSEEN", "1.3.0.5", "statusInfoView", 8},
        {sim::Family::Vasko, "VASEEN", "V1.3.0", "statusInfoView", 8},
        {sim::Family::Pirok, "PKSEEN", nullptr, "pirokStatusView", 3},
    };
    for (const auto &d : devices) {
        SCOPED_TRACE(d.serial);
        plugDevice(d.family, QLatin1String(d.serial), d.firmware ? QLatin1String(d.firmware) : QString());
        ASSERT_TRUE(openDevicePage(QLatin1String(d.serial)));
        QWidget *view = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (view = page()->builtPage(d.getter)) && view->isVisible(); }));
        // Two texts on one line, each pair once (left, right).
        QList<Text> texts;
        QList<std::pair<int, int>> pairs;
        const auto read = [&] {
            texts.clear();
            pairs.clear();
            collectTexts(QAccessible::queryAccessibleInterface(view), view, texts);
            for (int i = 0; i < texts.size(); ++i) {
                for (int j = 0; j < texts.size(); ++j) {
                    if (i != j && texts.at(i).place.top() == texts.at(j).place.top()
                        && texts.at(i).place.left() < texts.at(j).place.left())
                        pairs.append({i, j});
                }
            }
            return pairs.size() >= d.rows;
        };
        // The device's answer has been written in.
        ASSERT_TRUE(waitUntil(read)) << pairs.size() << " lines";
        for (const auto &[i, j] : pairs) {
            const Text &left = texts.at(i);
            const Text &right = texts.at(j);
            EXPECT_LT(i, j) << "\"" << qPrintable(right.name) << "\" is read before \"" << qPrintable(left.name)
                            << "\", left of it";
            for (int k = std::min(i, j) + 1; k < std::max(i, j); ++k)
                EXPECT_EQ(texts.at(k).place.top(), left.place.top())
                    << "\"" << qPrintable(texts.at(k).name) << "\" of another line is read between \""
                    << qPrintable(left.name) << "\" and \"" << qPrintable(right.name) << "\"";
        }
    }
}

// The factory reset's alert is named by what it asks (not by the
// application), and its icon, which says nothing the text does not, is
// left out of what is read.
TEST_F(ReadAsSeenFixture, TheFactoryResetAlertIsTitledByItsSubjectWithItsIconLeftOut)
{
    plugDevice(sim::Family::Orbrin, QStringLiteral("ORALERT"), QStringLiteral("1.3.0.5"));
    ASSERT_TRUE(openDevicePage(QStringLiteral("ORALERT")));
    auto *reset = qobject_cast<QOVAFactoryResetView *>(
        openPage("STRING_ADMIN_SETTINGS", "STRING_FACTORY_RESET", "factoryResetView"));
    ASSERT_TRUE(reset);
    reset->clickResetButton();
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = reset->alert()) && alert->isVisible(); }));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(alert);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), qtTrId("STRING_FACTORY_RESET"));
    EXPECT_EQ(alert->windowTitle(), qtTrId("STRING_FACTORY_RESET"));
    int images = 0;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (!child)
                continue;
            if (child->role() == QAccessible::Graphic) {
                ++images;
                EXPECT_TRUE(child->state().invisible || !child->text(QAccessible::Name).isEmpty())
                    << "an unnamed picture is read";
            }
            walk(child);
        }
    };
    walk(iface);
    EXPECT_GE(images, 1) << "the alert has no icon to leave out";
    alert->reject();
    EXPECT_TRUE(waitUntil([&] { return !reset->alert(); }));
}

// As a dialog opens, a screen reader reads its title and the lines in it
// of three words or more (shorter ones it takes for captions): the About
// window's version is among them.
TEST_F(ReadAsSeenFixture, TheAboutWindowsVersionIsReadAsItOpens)
{
    QAction *about = mainWindow()->findChild<QMenuBar *>()->actions().first()->menu()->actions().first();
    about->trigger();
    QOVAAboutWindow *window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = mainWindow()->findChild<QOVAAboutWindow *>()) && window->isVisible(); }));
    QList<Text> texts;
    collectTexts(QAccessible::queryAccessibleInterface(window), window, texts);
    QStringList read;
    for (const Text &text : texts) {
        if (text.name.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3)
            read << text.name;
    }
    EXPECT_TRUE(read.join(QLatin1Char('\n')).contains(QLatin1String(ORVALINDE_VERSION))) << qPrintable(read.join(" | "));
    window->close();
}
