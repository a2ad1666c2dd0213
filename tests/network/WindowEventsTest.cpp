// The network camera's set-up windows and its network step cost a screen
// reader few accessibility events: the IPv4 and 802.1X windows open named
// and filled, without renaming, refilling or reselecting what they show,
// and a status poll that brings nothing new changes nothing. A screen reader
// that meets a flood of events drops some (Orca prunes its queue), and the
// save's end that follows the window's closing was what it dropped.

#include "NetworkTestSupport.h"

#include "QOVA8021xEthernetWindow.h"
#include "QOVAIPV4Window.h"

#include "Ethernet802_1_xModel.h"
#include "IPV4SettingModel.h"
#include "NetworkInfoModel.h"
#include "QOVATextField.h"
#include "setup/QOVAOOBVaskoNetworkView.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <memory>

using namespace nettest;

namespace {

// What a screen reader hears of a window's controls, from the widgets' own
// events and signals (the platform's accessibility bridge turns them into
// its text, name and selection events; the offscreen platform has no
// bridge): a field's text set, a drop-down's items or selection changed, a
// control shown, hidden, enabled or disabled; counted from the moment the
// window shows, with each control's name as it showed.
class ControlChanges : public QObject {
public:
    // Watches the controls of the window (or page) given, and those it
    // is given later by changes(); shown says when the counting starts.
    explicit ControlChanges(QWidget *top)
        : m_top(top)
    {
        QCoreApplication::instance()->installEventFilter(this);
        for (QLineEdit *field : top->findChildren<QLineEdit *>())
            connect(field, &QLineEdit::textChanged, this, [this, field] { changed(field, "text"); });
        for (QComboBox *popup : top->findChildren<QComboBox *>()) {
            connect(popup, &QComboBox::currentIndexChanged, this, [this, popup] { changed(popup, "selection"); });
            QAbstractItemModel *items = popup->model();
            connect(items, &QAbstractItemModel::rowsInserted, this, [this, popup] { changed(popup, "items"); });
            connect(items, &QAbstractItemModel::rowsRemoved, this, [this, popup] { changed(popup, "items"); });
            connect(items, &QAbstractItemModel::dataChanged, this, [this, popup] { changed(popup, "items"); });
        }
        m_counting = top->isVisible();
        if (m_counting)
            m_names = names();
    }
    ~ControlChanges() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool shown() const { return m_counting; }
    int size() const { return int(m_changes.size()); }
    QString describe() const { return QStringLiteral("%1 changes: ").arg(size()) + m_changes.join(QStringLiteral(", ")); }
    // The name of each field and drop-down as the window showed, and now.
    QStringList namesAtShow() const { return m_names; }
    QStringList names() const
    {
        QStringList all;
        for (QWidget *control : m_top->findChildren<QWidget *>()) {
            if ((qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)) && control->isVisibleTo(m_top))
                all << QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ')
                           + control->accessibleName();
        }
        return all;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_top && type == QEvent::Show && !m_counting) {
            m_counting = true;
            m_names = names();
            return false;
        }
        if (!watched->isWidgetType() || (type != QEvent::Show && type != QEvent::Hide && type != QEvent::EnabledChange))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_top && m_top->isAncestorOf(widget) && widget->parentWidget()->isVisible()
            && (type != QEvent::EnabledChange || widget->parentWidget()->isEnabled()))
            changed(widget, type == QEvent::Show ? "shown" : type == QEvent::Hide ? "hidden" : "enabled");
        return false;
    }

private:
    void changed(QObject *control, const char *what)
    {
        if (!m_counting)
            return;
        const auto *widget = qobject_cast<QWidget *>(control);
        m_changes << QStringLiteral("%1 of %2 %3")
                         .arg(QLatin1String(what), QLatin1String(control->metaObject()->className()),
                              widget ? widget->accessibleName() : QString());
    }

    QWidget *m_top;
    bool m_counting = false;
    QStringList m_names;
    QStringList m_changes;
};

std::shared_ptr<IPV4SettingModel> ipv4Model(bool dhcp)
{
    auto model = std::make_shared<IPV4SettingModel>();
    model->dhcp = dhcp ? 1 : 0;
    model->main_ip_address = QStringLiteral("192.168.10.20");
    model->mask = QStringLiteral("255.255.255.0");
    model->gateway = QStringLiteral("192.168.10.1");
    model->dns1 = QStringLiteral("8.8.8.8");
    model->dns2 = QStringLiteral("8.8.4.4");
    model->dns_domain = QStringLiteral("corp.example");
    return model;
}

std::shared_ptr<Ethernet802_1_xModel> securityModel()
{
    auto model = std::make_shared<Ethernet802_1_xModel>();
    model->securityType = QStringLiteral("802.1 x EAP");
    model->eapMethod = QStringLiteral("PEAP");
    model->identity = QStringLiteral("camera@corp");
    model->anonymousIdentity = QStringLiteral("anon@corp");
    model->phase2 = QStringLiteral("GTC");
    return model;
}

// The status the camera reports: connected by Ethernet on its static
// address, or on no network.
std::shared_ptr<NetworkInfoModel> statusModel(const QString &mode = QStringLiteral("Ethernet"))
{
    auto model = std::make_shared<NetworkInfoModel>();
    model->network_mode = mode;
    model->network_status = mode == QLatin1String("Ethernet");
    model->IPV4setting = ipv4Model(false);
    model->Security_802_1_x = securityModel();
    return model;
}

// The texts a field shows, by the window's rows.
QStringList texts(std::initializer_list<QOVATextField *> fields)
{
    QStringList shown;
    for (QOVATextField *field : fields)
        shown << field->stringValue();
    return shown;
}

class WindowEvents : public NetworkFixture {};

} // namespace

// Opened on what the device reported (static or DHCP addressing, an EAP
// port), a network window shows it as it shows: each field and drop-down
// already named and holding the device's values, nothing refilled,
// renamed, rebuilt or reselected once it is on screen (its showing is all
// a screen reader hears of it).
TEST_F(WindowEvents, ANetworkWindowShowsNamedAndFilled)
{
    const struct Row {
        const char *what;
        std::function<QOVAWifiBaseWindow *()> make;
        // What shows the device's values once the window is on screen.
        std::function<bool(QOVAWifiBaseWindow *)> filled;
    } rows[] = {
        {"IPv4, static",
         [] { return new QOVAIPV4Window(420, 408, ipv4Model(false)); },
         [](QOVAWifiBaseWindow *w) {
             auto *window = static_cast<QOVAIPV4Window *>(w);
             return window->isStaticSelected() && window->methodPopupButton()->itemText(0) == qtTrId("STRING_STASTICS")
                    && texts({window->ipTextField(), window->netMaskTextField(), window->gatewayField(),
                              window->dnsTextField(), window->secondDNSTextField(), window->domainTextField()})
                           == QStringList({"192.168.10.20", "255.255.255.0", "192.168.10.1", "8.8.8.8", "8.8.4.4",
                                           "corp.example"});
         }},
        {"IPv4, DHCP",
         [] { return new QOVAIPV4Window(420, 408, ipv4Model(true)); },
         [](QOVAWifiBaseWindow *w) {
             auto *window = static_cast<QOVAIPV4Window *>(w);
             return !window->isStaticSelected() && window->methodPopupButton()->itemText(0) == qtTrId("STRING_DHCP")
                    && texts({window->dnsTextField(), window->secondDNSTextField(), window->domainTextField()})
                           == QStringList({"8.8.8.8", "8.8.4.4", "corp.example"});
         }},
        {"802.1X, PEAP",
         [] { return new QOVA8021xEthernetWindow(420, 442, securityModel()); },
         [](QOVAWifiBaseWindow *w) {
             auto *window = static_cast<QOVA8021xEthernetWindow *>(w);
             return window->eapButton()->currentText() == QLatin1String("PEAP")
                    && window->authenticationButton()->currentText() == QLatin1String("GTC")
                    && texts({window->identifyTextfield(), window->anonymousTextfield()})
                           == QStringList({"camera@corp", "anon@corp"});
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<QOVAWifiBaseWindow> window(row.make());
        ControlChanges changes(window.get());
        window->show();
        ASSERT_TRUE(shelltest::runPostedEvents());
        ASSERT_TRUE(window->isVisible() && changes.shown());
        EXPECT_TRUE(row.filled(window.get()));
        EXPECT_EQ(changes.size(), 0) << qPrintable(changes.describe());
        // Named as it showed, by the row's label, and so still.
        const QStringList names = changes.namesAtShow();
        EXPECT_GE(names.size(), 3);
        for (const QString &name : names)
            EXPECT_FALSE(name.section(QLatin1Char(' '), 1).isEmpty()) << qPrintable(names.join(QStringLiteral(", ")));
        EXPECT_TRUE(changes.names() == names) << "named as it showed: " << qPrintable(names.join(QStringLiteral(", ")))
                                              << "; now: " << qPrintable(changes.names().join(QStringLiteral(", ")));
        window.reset();
        ASSERT_TRUE(shelltest::runPostedEvents());
    }
}

// The network step's status poll: a reply that says what the page shows
// already changes nothing on it (nothing a screen reader would be told);
// one that says something new changes what it says.
TEST_F(WindowEvents, AStatusPollThatBringsNothingNewChangesNothing)
{
    auto page = std::make_unique<QOVAOOBVaskoNetworkView>(delegate()->mainWindow());
    page->show();
    const struct Step {
        const char *what;
        std::shared_ptr<NetworkInfoModel> status;
        bool changes;
        const char *shownMode;
    } steps[] = {
        {"the first status", statusModel(), true, "STRING_ETHERNET"},
        {"the same again", statusModel(), false, "STRING_ETHERNET"},
        {"and again", statusModel(), false, "STRING_ETHERNET"},
        {"no network", statusModel(QStringLiteral("None")), true, "STRING_NONE"},
        {"no network again", statusModel(QStringLiteral("None")), false, "STRING_NONE"},
        {"Ethernet once more", statusModel(), true, "STRING_ETHERNET"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const QString said = page->statusLabel()->stringValue();
        ControlChanges changes(page.get());
        page->networkModel(step.status);
        ASSERT_TRUE(shelltest::runPostedEvents());
        EXPECT_EQ(page->networkButton()->currentIndex(), 0);
        EXPECT_EQ(page->networkButton()->currentText(), qtTrId(step.shownMode));
        EXPECT_EQ(page->networkButton()->count(), 2);
        if (step.changes) {
            EXPECT_GT(changes.size(), 0) << qPrintable(changes.describe());
        } else {
            EXPECT_EQ(changes.size(), 0) << qPrintable(changes.describe());
            EXPECT_EQ(page->statusLabel()->stringValue(), said);
        }
    }
}
