#include "QOVAFirmwareViewController.h"

#include "QOVAPageFocus.h"

#include "QOVABoundedText.h"
#include "QOVAClientNetwork.h"
#include "QOVADeviceNameChange.h"
#include "QOVAColor.h"
#include "QOVADialog.h"
#include "QOVAIOManager.h"
#include "QOVAManualUpdateWindow.h"
#include "QOVANotificationCenter.h"
#include "QOVANotificationWindow.h"
#include "QOVAShell.h"
#include "device/QOVARequestFailureText.h"
#include "QOVAUpgradeManager.h"
#include "device/QOVADeviceRequests.h"
#include "QOVAUpgradeFailedTipView.h"
#include "log/log.h"
#include "models/DeviceInfoModel.h"
#include "models/OOBModel.h"
#include "models/PasswordEnableModel.h"
#include "util/QOVABlockTimer.h"
#include "upgrader/FirmwareVerdict.h"
#include "discovery/QOVADiscoveryRules.h"
#include "version_compare.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <limits>

namespace {

constexpr int kNavigationHeight = 56;

std::function<void(const QString &)> &alertHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

QString text(const QVariantMap &info, const char *key)
{
    return info.value(QLatin1String(key)).toString();
}

QString imageForProductId(const QString &pid)
{
    switch (upgrader::firmwareFamilyType(pid)) {
    case 2: return QStringLiteral("Orbrin");
    case 4: return QStringLiteral("Vasko");
    default:
        return pid == QLatin1String("5c01") || pid == QLatin1String("5c02") ? QStringLiteral("KRD mini") : QString();
    }
}

// The integer value of a text: its leading decimal digits.
qint64 integerValue(const QString &value)
{
    qint64 n = 0;
    for (const QChar ch : value.trimmed()) {
        if (!ch.isDigit() || n > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        n = n * 10 + ch.digitValue();
    }
    return n;
}

bool flag(const std::optional<QString> &value)
{
    if (!value)
        return false;
    const QString v = value->trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || integerValue(v) != 0;
}

// A view of the pool that no row uses, or a new one (added to the pool).
template <typename View, typename Make>
View *takeSpare(QList<QPointer<View>> &pool, const QSet<QWidget *> &used, Make make)
{
    pool.removeIf([](const QPointer<View> &v) { return v.isNull(); });
    for (const QPointer<View> &v : std::as_const(pool)) {
        if (!used.contains(v.data()))
            return v.data();
    }
    View *made = make();
    pool.append(made);
    return made;
}

} // namespace

QOVAFirmwareViewController::QOVAFirmwareViewController(QObject *parent)
    : QOVABaseViewController(parent)
{
    // A device's row takes its new name, saved from whatever page.
    // (Kept for a row still to be made: a device's row comes once its set-up
    // state is known, with the name the device announced before.)
    qova::devicename::observe(this, [this](const QString &serial, const QString &name) {
        m_namesSinceAnnounced.insert(serial, name);
        m_knownNames.insert(serial, name);
        updateFirmwareViewController(name, serial);
    });
}

QOVAFirmwareViewController::~QOVAFirmwareViewController()
{
    QOVANotificationCenter::defaultCenter().removeObserver(this);
    stopAllOOBChecks();
    // The separators belong to the table once it shows them; until the page
    // has been opened they belong to nothing but this list.
    for (const QPointer<QWidget> &separator : std::as_const(m_separateViewList))
        delete separator.data();
}

void QOVAFirmwareViewController::stopOOBCheck(const QString &serialNumber)
{
    m_checkingOOBDevices.removeAll(serialNumber);
    m_oobChecks.erase(serialNumber);
    if (const auto timer = m_oobTimers.take(serialNumber))
        timer->invalidate();
}

void QOVAFirmwareViewController::stopAllOOBChecks()
{
    m_checkingOOBDevices.clear();
    m_oobChecks.clear();
    for (const auto &timer : std::as_const(m_oobTimers))
        timer->invalidate();
    m_oobTimers.clear();
}

void QOVAFirmwareViewController::setAlertHandler(std::function<void(const QString &)> handler)
{
    alertHandler() = std::move(handler);
}

// ---------------------------------------------------------------- layout

void QOVAFirmwareViewController::viewDidLoad()
{
    QOVABaseViewController::viewDidLoad();
    QWidget *page = view();
    m_tipView = new QOVAUpgradeTipView(page);
    m_tipView->setTipViewDelegate(this);
    m_tipView->setGeometry(0, kNavigationHeight, 820, m_tipView->preferredHeight());

    m_scroll = new QScrollArea(page);
    // The controls inside take the focus (and are scrolled to); the area does not.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // A screen reader names its scroll bar by the page.
    m_scroll->setAccessibleName(qtTrId("STRING_FIRMWARE_UPDATE"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    QPalette p = m_scroll->palette();
    p.setColor(QPalette::Window, colorWithString(QStringLiteral("f6f6f6"), 1.0));
    m_scroll->setPalette(p);
    m_scroll->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(p);
    m_scroll->viewport()->setAutoFillBackground(true);
    // The scroll bar has the application's look (QOVAScrollBarStyle).
    m_table = new QWidget;
    m_table->setPalette(p);
    m_table->setAutoFillBackground(true);
    m_table->resize(820, 544);
    m_scroll->setWidget(m_table);
    // The banner shows only once the update server names a newer version of
    // the application (checkApplicationUpdate).
    m_tipView->hide();
    layoutScrollView();
    m_tipView->raise();
    reloadTableView();
    checkApplicationUpdate();
}

void QOVAFirmwareViewController::layoutScrollView()
{
    if (!m_scroll)
        return;
    const int top = m_tipView && !m_tipView->isHidden() ? m_tipView->geometry().bottom() + 1 : kNavigationHeight;
    m_scroll->setGeometry(0, top, 820, view()->height() - top);
}

void QOVAFirmwareViewController::checkApplicationUpdate()
{
    QPointer<QOVAFirmwareViewController> self(this);
    QOVAClientNetwork::sharedClientNetwork()->checkApplicationVersion(
        [self](const std::optional<QOVANetworkError> &error, const QString &version) {
            if (!self || !self->m_tipView)
                return;
            const QString own = QCoreApplication::applicationVersion();
            const bool newer = !error && firmware_version_is_newer(own, version, 1);
            QOVA_LOG(INFO, UI, "Application version %s, newest %s", qUtf8Printable(own),
                     error ? "unknown" : qUtf8Printable(version));
            self->m_tipView->setHidden(!newer);
            self->layoutScrollView();
        });
}

void QOVAFirmwareViewController::closeUpgradeTipView()
{
    if (m_scroll)
        m_scroll->setGeometry(0, kNavigationHeight, 820, view()->height() - kNavigationHeight);
}

qint64 QOVAFirmwareViewController::rowHeight(const QOVAFirmwareModel &model)
{
    if (model.type == 5)
        return 52;
    if (model.type == 6)
        return 16;
    return 110;
}

// ---------------------------------------------------------------- start

void QOVAFirmwareViewController::initData()
{
    // Rows whose update runs stay (with their sections): their download or
    // flashing reports back to them. Everything else starts anew.
    auto running = [](const QOVAFirmwareModelRef &row) {
        return row->upgradeState == 4 || row->upgradeState == 6;
    };
    QList<QOVAFirmwareSectionRef> sections;
    for (const QOVAFirmwareSectionRef &section : std::as_const(m_sectionList)) {
        section->deviceList.removeIf([&](const QOVAFirmwareModelRef &row) { return !running(row); });
        if (!section->deviceList.isEmpty())
            sections.append(section);
    }
    m_sectionList = sections;
    stopAllOOBChecks();
    registerObservers();
    reloadTableView();
}

void QOVAFirmwareViewController::registerObservers()
{
    if (m_observersRegistered)
        return;
    m_observersRegistered = true;
    auto &center = QOVANotificationCenter::defaultCenter();
    auto info = [](const QOVANotification &n) { return n.userInfo.value_or(QVariantMap()); };
    center.addObserver(QStringLiteral("QOVADeviceAutoCheckUpdate"), this,
                       [this](const QOVANotification &) { autoCheckAll(); });
    // The remote controls' events, each for the row of the device it names.
    center.addEveryDeviceObserver(QStringLiteral("QOVARemoteControlSleep"), this,
                                  [this, info](const QString &, const QOVANotification &n) { remoteSleep(info(n)); });
    center.addEveryDeviceObserver(QStringLiteral("QOVARemoteControlActive"), this,
                                  [this, info](const QString &, const QOVANotification &n) { remoteActive(info(n)); });
    center.addEveryDeviceObserver(QStringLiteral("QOVARemoteControlPair"), this,
                                  [this, info](const QString &, const QOVANotification &n) { remotePaired(info(n)); });
    center.addEveryDeviceObserver(QStringLiteral("QOVARemoteControlUnPair"), this,
                                  [this, info](const QString &, const QOVANotification &n) { remoteUnpaired(info(n)); });
    center.addEveryDeviceObserver(QStringLiteral("QOVARemoteControlUpgrade"), this,
                                  [this, info](const QString &, const QOVANotification &n) { remoteUpgraded(info(n)); });
}

// ---------------------------------------------------------------- arrival

void QOVAFirmwareViewController::addObjectWithUserInfo(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    // The announce carries the name the device has now.
    m_namesSinceAnnounced.remove(serial);
    for (const QOVAFirmwareModelRef &listed : std::as_const(m_deviceModelList)) {
        if (listed->type <= 4 && listed->type != 3 && listed->serialNumber == serial) {
            // The list is rebuilt below; the row is held on its own.
            const QOVAFirmwareModelRef row = listed;
            const QString version = text(userInfo, "productVersion");
            const bool changed = row->version != version || row->productId != text(userInfo, "productID");
            row->productId = text(userInfo, "productID");
            row->productName = text(userInfo, "productName");
            row->version = version;
            row->deviceName = arrivalName(userInfo);
            row->leftDuringFlash = false;
            // Back in run mode during its flash: the version it came back
            // with judges the flash, whatever becomes of the device next.
            if (row->upgradeState == 6 && row->updateAction.isRunning() && !isDfuArrival(userInfo))
                row->versionBackFromFlash = version;
            // Back in run mode after an update whose end was not known: the
            // version it reports now says where it stands.
            const bool settled = !isDfuArrival(userInfo) && settleNotKnownUpdate(row);
            if (changed || settled)
                rejudgeOffer(row);
            reloadTableView();
            upgrade_checkUpdateGroup(row);
            return;
        }
    }
    const QString pid = text(userInfo, "productID");
    if (pid == QLatin1String("6e17") || pid == QLatin1String("6e12")) {
        // One set-up question at a time per device: a repeated arrival while
        // it is asked adds nothing.
        if (m_checkingOOBDevices.contains(serial))
            return;
        QPointer<QOVAFirmwareViewController> self(this);
        getDeviceOOBStatus(serial, [self, userInfo, serial](bool pending) {
            if (!self || pending || self->rowFor(serial))
                return;
            self->addDeviceObjectWithUserInfo(userInfo);
        });
        return;
    }
    addDeviceObjectWithUserInfo(userInfo);
}

void QOVAFirmwareViewController::getDeviceOOBStatus(const QString &serialNumber,
                                                    std::function<void(bool pending)> complete)
{
    QPointer<QOVAFirmwareViewController> self(this);
    auto asking = std::make_shared<bool>(false);
    stopOOBCheck(serialNumber);
    m_checkingOOBDevices.append(serialNumber);
    const QOVAActionTicket check = m_oobChecks[serialNumber].start();
    m_oobTimers.insert(serialNumber, QOVABlockTimer::qova_scheduledTimerWithTimeInterval(
        5.0,
        [self, serialNumber, complete, asking, check](const QOVABlockTimerRef &timer) {
            if (!self || !self->m_checkingOOBDevices.contains(serialNumber)) {
                timer->invalidate();
                return;
            }
            if (*asking)
                return;
            *asking = true;
            std::weak_ptr<QOVABlockTimer> weakTimer = timer;
            QOVAIOManager::usbManagerShared()->getUSBDeviceOob(
                check, serialNumber,
                [self, serialNumber, complete, asking, weakTimer](const QOVAReplyObject &reply) {
                    *asking = false;
                    const auto *model = std::get_if<QOVAModelRef>(&reply);
                    const auto oob = model ? qova_model_cast<OOBModel>(*model) : nullptr;
                    const bool pending = oob && oob->isEnable();
                    QOVA_LOG(INFO, UI, "Get OOB status:%ld", long(pending ? 1 : 0));
                    if (auto t = weakTimer.lock())
                        t->invalidate();
                    if (!self || !self->m_checkingOOBDevices.contains(serialNumber))
                        return;
                    self->stopOOBCheck(serialNumber);
                    if (complete)
                        complete(pending);
                },
                [asking](const QOVAFailure &reason) {
                    *asking = false;
                    qInfo("Get OOB status failed");
                    QOVA_LOG(ERROR, UI, "Get OOB status failure, reason is %s", qUtf8Printable(reason.text()));
                });
        },
        true));
}

void QOVAFirmwareViewController::addDeviceObjectWithUserInfo(const QVariantMap &userInfo)
{
    const QString pid = text(userInfo, "productID");
    auto row = QOVAFirmwareModel::make();
    row->type = upgrader::firmwareFamilyType(pid);
    row->deviceImage = imageForProductId(pid);
    row->productName = text(userInfo, "productName");
    row->version = text(userInfo, "productVersion");
    row->isFolded = true;
    row->progress = 0.5;
    row->serialNumber = text(userInfo, "productSeriaNumber");
    row->productId = pid;
    row->vendorId = text(userInfo, "productVID");
    // Nothing is known until the update server answers: the row says
    // "Checking…" from its first drawing (its check starts below).
    row->upgradeState = 3;
    row->checking = true;
    row->deviceName = arrivalName(userInfo);
    QOVAShell *shell = QOVAShell::current();
    row->uncheckedViewModel = !(shell && shell->isOnScreen(this));

    QOVAFirmwareSectionRef section = getFirmwareSection(row->type);
    if (!section) {
        section = std::make_shared<QOVAFirmwareSection>();
        section->type = row->type;
        section->productName = row->productName;
        m_sectionList.append(section);
    }
    section->deviceList.append(row);
    if (row->type == 2)
        checkSingleRemoteControl(row);
    reloadTableView();
    checkForUpdateForModel(row);
}

// ---------------------------------------------------------------- removal

void QOVAFirmwareViewController::removeObjectWithUserInfo(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    m_namesSinceAnnounced.remove(serial);
    stopOOBCheck(serial);
    removeDeviceObjectWithSerialNumber(serial);
    checkDeviceNotification();
}

void QOVAFirmwareViewController::removeDeviceObjectWithSerialNumber(const QString &serialNumber)
{
    for (const QOVAFirmwareSectionRef &section : std::as_const(m_sectionList)) {
        for (const QOVAFirmwareModelRef &listed : std::as_const(section->deviceList)) {
            if (listed->serialNumber != serialNumber)
                continue;
            // A copy: the list the loop walks loses the row below.
            const QOVAFirmwareModelRef row = listed;
            // A device that leaves the bus while it is being flashed comes
            // back in DFU mode and again in run mode: its row stays and
            // shows the outcome (the flash's end removes it when the device
            // has not come back).
            if (row->upgradeState == 6 && row->type != 3) {
                row->leftDuringFlash = true;
                redrawRow(row);  // no progress while it is gone
                return;
            }
            const QOVAFirmwareModelRef remote = row->remoteControl.lock();
            section->deviceList.removeAll(row);
            abandonCheck(row);
            // A download goes on only for other rows waiting for it.
            for (const QOVAFirmwareModelRef &gone : {row, remote}) {
                if (!gone)
                    continue;
                const bool downloading = gone->upgradeState == 4 && gone->updateAction.isRunning();
                // An update the user asked for that the departure cuts short
                // (its password question or sign-in, its download, a remote
                // control's upgrade) is told, once, under the device.
                const bool cut = gone->updateAction.isRunning() || gone->passwordCheck.isRunning()
                                 || gone->signIn.isRunning();
                gone->passwordCheck.stop();
                gone->signIn.stop();
                if (cut)
                    tellUpdateDidNotFinish(gone, gone->upgradeState == 6);
                // An update that has ended was told at its end.
                if (cut || gone->remoteVersionRead.isRunning())
                    endUpdate(gone);
                else
                    m_updatingList.removeAll(gone);
                if (downloading) {
                    QOVA_LOG(INFO, DFU, "Device %s is removed while downloading", qUtf8Printable(gone->serialNumber));
                    stopUnwantedTransfer(gone->updatePackage.address);
                }
            }
            if (remote) {
                section->deviceList.removeAll(remote);
                abandonCheck(remote);
            }
            if (section->deviceList.isEmpty())
                m_sectionList.removeAll(section);
            reloadTableView();
            return;
        }
    }
}

void QOVAFirmwareViewController::checkDeviceNotification()
{
    for (const QOVAFirmwareModelRef &row : std::as_const(m_deviceModelList)) {
        if (row->uncheckedViewModel && row->hasNewVersion)
            return;
    }
    if (QOVAShell *shell = QOVAShell::current())
        shell->markFirmwareUpdates(false);
}

void QOVAFirmwareViewController::showNewVersionNotification()
{
    QOVAShell *shell = QOVAShell::current();
    if (shell && !shell->isOnScreen(this))
        shell->markFirmwareUpdates(true);
}

void QOVAFirmwareViewController::updateFirmwareViewController(const QString &name, const QString &serialNumber)
{
    for (const QOVAFirmwareModelRef &row : std::as_const(m_deviceModelList)) {
        if (row->serialNumber == serialNumber && row->type != 3 && row->type <= 4) {
            row->deviceName = boundedShownText(name);
            redrawRow(row);
        }
    }
}

// ---------------------------------------------------------------- rows

QOVAFirmwareSectionRef QOVAFirmwareViewController::getFirmwareSection(qint64 type) const
{
    for (const QOVAFirmwareSectionRef &section : m_sectionList) {
        if (section->type == type)
            return section;
    }
    return nullptr;
}

QOVAFirmwareModelRef QOVAFirmwareViewController::rowFor(const QString &serialNumber, qint64 type) const
{
    for (const QOVAFirmwareSectionRef &section : m_sectionList) {
        for (const QOVAFirmwareModelRef &row : section->deviceList) {
            if (row->serialNumber == serialNumber && (type == 0 ? row->type != 3 : row->type == type))
                return row;
        }
    }
    return nullptr;
}

void QOVAFirmwareViewController::reloadTableView()
{
    QOVA_LOG(INFO, UI, "Reload firmware table view");
    QList<QOVAFirmwareModelRef> rows;
    for (const QPointer<QWidget> &old : std::as_const(m_separateViewList))
        delete old.data();
    m_separateViewList.clear();
    for (int i = 0; i < m_sectionList.size(); ++i) {
        if (i > 0) {
            auto *separator = new QWidget;
            separator->setAutoFillBackground(true);
            QPalette p = separator->palette();
            p.setColor(QPalette::Window, colorWithString(QStringLiteral("f6f6f6"), 1.0));
            separator->setPalette(p);
            m_separateViewList.append(separator);
            auto row = QOVAFirmwareModel::make();
            row->type = 6;
            row->index = i - 1;
            rows.append(row);
        }
        auto header = QOVAFirmwareModel::make();
        header->type = 5;
        header->index = i;
        header->productName = m_sectionList.at(i)->productName;
        rows.append(header);
        rows.append(m_sectionList.at(i)->deviceList);
    }
    m_deviceModelList = rows;
    // Devices of one model listed under the same name are told apart by
    // their serial numbers.
    QHash<QString, int> names;
    for (const QOVAFirmwareModelRef &row : std::as_const(rows)) {
        if (row->type <= 4)
            ++names[QOVAFirmwareUpgradeCell::shownName(*row)];
    }
    for (const QOVAFirmwareModelRef &row : std::as_const(rows))
        row->nameShared = row->type <= 4 && names.value(QOVAFirmwareUpgradeCell::shownName(*row)) > 1;
    layoutTable();
}

qint64 QOVAFirmwareViewController::getCanUpdateDeviceNumber(qint64 type) const
{
    qint64 n = 0;
    for (const QOVAFirmwareModelRef &row : m_deviceModelList) {
        if (row->type == type && (row->upgradeState == 1 || row->upgradeState == 8))
            ++n;
    }
    return n;
}

// The table: one view per row, stacked. A row keeps its cell and a section
// its header from one layout to the next (a control with the focus stays
// with its device when rows come or go); views no row uses any more are
// hidden and used again. Separators are the views of the separator list.
void QOVAFirmwareViewController::layoutTable()
{
    if (!m_table)
        return;
    m_rowViews.clear();
    const QHash<const void *, QPointer<QWidget>> before = std::exchange(m_viewOf, {});
    QSet<QWidget *> used;
    // Views stay with their rows first; rows new to the table take the rest.
    const auto keyOf = [this](const QOVAFirmwareModelRef &row) -> const void * {
        if (row->type == 5)
            return m_sectionList.value(int(row->index)).get();
        return row->type == 6 ? nullptr : row.get();
    };
    for (const QOVAFirmwareModelRef &row : std::as_const(m_deviceModelList)) {
        const void *key = keyOf(row);
        if (QWidget *v = key ? before.value(key).data() : nullptr) {
            m_viewOf.insert(key, v);
            used.insert(v);
        }
    }
    const auto take = [&used](auto &pool, auto make) { return takeSpare(pool, used, make); };
    int y = 0;
    const int width = 820;
    for (const QOVAFirmwareModelRef &row : std::as_const(m_deviceModelList)) {
        QWidget *v = nullptr;
        const void *key = keyOf(row);
        if (row->type == 6) {
            v = m_separateViewList.value(int(row->index));
            if (v)
                v->setParent(m_table);
        } else if (row->type == 5) {
            const QOVAFirmwareSectionRef section = m_sectionList.value(int(row->index));
            if (!section || section->deviceList.isEmpty()) {
                m_rowViews.append(nullptr);
                continue;
            }
            auto *header = qobject_cast<QOVAFirmwareListHeader *>(m_viewOf.value(key).data());
            if (!header) {
                header = take(m_headerPool, [this] {
                    auto *made = new QOVAFirmwareListHeader(m_table);
                    made->setObjectName(QStringLiteral("cellHeader"));
                    made->setDelegate(this);
                    return made;
                });
                m_viewOf.insert(key, header);
                used.insert(header);
            }
            header->setIndex(row->index);
            configureHeader(header, section);
            v = header;
        } else {
            auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(m_viewOf.value(key).data());
            if (!cell) {
                cell = take(m_cellPool, [this] {
                    auto *made = new QOVAFirmwareUpgradeCell(m_table);
                    made->setObjectName(QStringLiteral("cell"));
                    made->setDelegate(this);
                    return made;
                });
                m_viewOf.insert(key, cell);
                used.insert(cell);
            }
            cell->resize(width, 110);
            cell->updateWithModel(row);
            v = cell;
        }
        const int h = int(rowHeight(*row));
        if (v) {
            v->setGeometry(0, y, width, h);
            v->show();
        }
        m_rowViews.append(v);
        y += h;
    }
    for (const QPointer<QOVAFirmwareUpgradeCell> &cell : std::as_const(m_cellPool)) {
        if (cell && !used.contains(cell.data()))
            cell->hide();
    }
    for (const QPointer<QOVAFirmwareListHeader> &header : std::as_const(m_headerPool)) {
        if (header && !used.contains(header.data()))
            header->hide();
    }
    m_table->resize(width, std::max(y, 544));
    // Tab goes down the table as it shows, whichever row was made first.
    QWidget *previous = nullptr;
    for (QWidget *v : std::as_const(m_rowViews)) {
        if (!v)
            continue;
        for (QWidget *control : tabStopsOf(v)) {
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

QList<QWidget *> QOVAFirmwareViewController::tabStopsOf(QWidget *view)
{
    QList<QWidget *> stops;
    if (auto *header = qobject_cast<QOVAFirmwareListHeader *>(view)) {
        stops = {header->updateButton(), header->refreshButton()};
    } else if (auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(view)) {
        // As the row reads: the local update beside the versions, the
        // failure's reason, then Update (or Cancel).
        stops = {cell->localUpdateButton()};
        for (QWidget *w : cell->failedView()->findChildren<QWidget *>()) {
            if (w->focusPolicy() & Qt::TabFocus)
                stops.append(w);
        }
        stops << cell->updateButton() << cell->cancelButton();
    }
    stops.removeIf([](QWidget *w) { return !w || !(w->focusPolicy() & Qt::TabFocus); });
    return stops;
}

void QOVAFirmwareViewController::configureHeader(QOVAFirmwareListHeader *header, const QOVAFirmwareSectionRef &section)
{
    header->setUpdateDisabled(section->updateDisabled);
    const QOVAFirmwareModelRef first = section->deviceList.first();
    header->setDeviceCount(section->deviceList.size(), first->productName);
    if (first->type == 2 || first->type == 4) {
        const auto sameType = std::count_if(section->deviceList.begin(), section->deviceList.end(),
                                            [&](const QOVAFirmwareModelRef &r) { return r->type == first->type; });
        header->setDeviceCount(sameType, first->productName);
        header->setUpdateButtonHidden(true);
    } else if (first->type == 1) {
        header->setUpdateButtonHidden(getCanUpdateDeviceNumber(1) < 2);
    }
}

void QOVAFirmwareViewController::refreshHeaders()
{
    for (qsizetype i = 0; i < m_sectionList.size(); ++i) {
        const QOVAFirmwareSectionRef &section = m_sectionList.at(i);
        if (section->deviceList.isEmpty())
            continue;
        if (QOVAFirmwareListHeader *header = headerForSection(int(i)))
            configureHeader(header, section);
    }
}

QWidget *QOVAFirmwareViewController::arrivalControl() const
{
    // The first control, as Tab goes, that only shows or chooses: a row's
    // "Update from local file" (a file chooser) or the reason of a failure.
    // Never a control that starts or stops work on a device (a header's
    // Update All, a row's Update or Cancel), which the Return that opened
    // the page would press next. A header's small refresh button only when
    // the page has nothing else.
    QWidget *refresh = nullptr;
    for (QWidget *v : m_rowViews) {
        if (auto *header = qobject_cast<QOVAFirmwareListHeader *>(v)) {
            if (!refresh && QOVAPageFocus::takesFocus(header->refreshButton()))
                refresh = header->refreshButton();
            continue;
        }
        auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(v);
        if (!cell)
            continue;
        for (QWidget *control : tabStopsOf(cell)) {
            if (control != cell->updateButton() && control != cell->cancelButton() && QOVAPageFocus::takesFocus(control))
                return control;
        }
    }
    return refresh;
}

QWidget *QOVAFirmwareViewController::viewAtRow(int row) const
{
    return m_rowViews.value(row);
}

QOVAFirmwareUpgradeCell *QOVAFirmwareViewController::cellFor(const QOVAFirmwareModelRef &model) const
{
    return qobject_cast<QOVAFirmwareUpgradeCell *>(viewAtRow(indexOfRow(model)));
}

QOVAFirmwareListHeader *QOVAFirmwareViewController::headerForSection(int section) const
{
    for (int i = 0; i < m_deviceModelList.size(); ++i) {
        if (m_deviceModelList.at(i)->type == 5 && m_deviceModelList.at(i)->index == section)
            return qobject_cast<QOVAFirmwareListHeader *>(viewAtRow(i));
    }
    return nullptr;
}

int QOVAFirmwareViewController::indexOfRow(const QOVAFirmwareModelRef &model) const
{
    return model ? int(m_deviceModelList.indexOf(model)) : -1;
}

QOVAFirmwareModelRef QOVAFirmwareViewController::rowForView(QWidget *view) const
{
    const int i = int(m_rowViews.indexOf(view));
    return i >= 0 ? m_deviceModelList.value(i) : nullptr;
}

void QOVAFirmwareViewController::updateCellAtIndex(int index)
{
    if (index < 0 || index >= m_deviceModelList.size())
        return;
    if (auto *cell = qobject_cast<QOVAFirmwareUpgradeCell *>(viewAtRow(index)))
        cell->updateWithModel(m_deviceModelList.at(index));
}

void QOVAFirmwareViewController::redrawRow(const QOVAFirmwareModelRef &model)
{
    updateCellAtIndex(indexOfRow(model));
}

void QOVAFirmwareViewController::updateDeviceListModel(const QOVAFirmwareModelRef &model, bool flashSucceeded)
{
    if (!model)
        return;
    for (const QOVAFirmwareSectionRef &section : std::as_const(m_sectionList)) {
        for (const QOVAFirmwareModelRef &row : std::as_const(section->deviceList)) {
            if (row->serialNumber == model->serialNumber) {
                setDeviceListStatus(!row->isDFU() ? 0 : flashSucceeded ? 2 : 1, row->serialNumber);
                return;
            }
        }
    }
}

void QOVAFirmwareViewController::setDeviceListStatus(qint64 status, const QString &serialNumber)
{
    if (QOVAShell *shell = QOVAShell::current())
        shell->setDeviceTileStatus(status, serialNumber);
}

qint64 QOVAFirmwareViewController::fileSizeForPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QOVANotificationWindow::Subject QOVAFirmwareViewController::subjectOf(const QOVAFirmwareModel &row)
{
    QOVANotificationWindow::Subject subject;
    subject.deviceName = QOVAFirmwareUpgradeCell::shownName(row);
    subject.serialNumber = row.serialNumber;
    return subject;
}

QOVANotificationWindow::Subject QOVAFirmwareViewController::askedSubjectOf(const QOVAFirmwareModel &row)
{
    QOVANotificationWindow::Subject subject = subjectOf(row);
    if (!row.updateAskedName.isEmpty())
        subject.deviceName = row.updateAskedName;
    return subject;
}

void QOVAFirmwareViewController::showFailureToast(const QString &text, const QOVAFirmwareModel &row)
{
    QOVANotificationWindow::showNew(false, text, subjectOf(row));
}

void QOVAFirmwareViewController::tellUpdateDidNotFinish(const QOVAFirmwareModelRef &row, bool reached)
{
    const QOVANotificationWindow::Subject subject = subjectOf(*row);
    QOVA_LOG(ERROR, UI, "The update of %s (%s) did not finish: the device left", qUtf8Printable(subject.deviceName),
             qUtf8Printable(subject.serialNumber));
    const QString why = QStringLiteral("the device left");
    endUpdateAs(row, reached ? QOVAFailure::departed(why) : QOVAFailure::leftUnsent(why));
}

void QOVAFirmwareViewController::endUpdateAs(const QOVAFirmwareModelRef &row,
                                             const std::optional<QOVAFailure> &failure, const QString &text)
{
    const QOVANotificationWindow::Subject subject = askedSubjectOf(*row);
    const QString version = row->localUpdate ? QString() : row->updatePackage.version;
    QOVADeviceRequests::endCarried({QOVAUserRequest::FirmwareUpdate, subject, {{QStringLiteral("version"), version}}},
                                   failure, text);
}

void QOVAFirmwareViewController::endAtQuit()
{
    for (const QOVAFirmwareSectionRef &section : std::as_const(m_sectionList)) {
        for (const QOVAFirmwareModelRef &row : std::as_const(section->deviceList)) {
            const char *stage = nullptr;
            // Only a flash may have reached the device: a download or a
            // sign-in the quit cuts leaves it as it was.
            bool reached = false;
            if (row->localUpdate || (row->upgradeState == 6 && row->updateAction.isRunning())) {
                stage = "while it was installed";
                reached = true;
            } else if (row->updateAction.isRunning()) {
                stage = "while its firmware was downloaded";
            } else if (row->passwordCheck.isRunning() || row->signIn.isRunning()) {
                stage = "before it began";
            }
            if (!stage)
                continue;
            const QString version = row->localUpdate ? QStringLiteral("a local file") : row->updatePackage.version;
            QOVA_LOG(WARNING, UI, "The update of %s (%s) to %s was cut by the application's quit %s",
                     qUtf8Printable(QOVAFirmwareUpgradeCell::shownName(*row)), qUtf8Printable(row->serialNumber),
                     qUtf8Printable(version.isEmpty() ? QStringLiteral("the offered version") : version), stage);
            row->updateAction.stop();
            row->passwordCheck.stop();
            row->signIn.stop();
            // The quit ends what had not reached the device as not sent.
            endUpdateAs(row, reached ? QOVAFailure::quit(QStringLiteral("the application quit"))
                                     : QOVAFailure::quitUnsent(QStringLiteral("the application quit %1").arg(QLatin1String(stage))));
        }
    }
}

bool QOVAFirmwareViewController::isDfuArrival(const QVariantMap &userInfo)
{
    bool hex = false;
    const uint productId = text(userInfo, "productID").toUInt(&hex, 16);
    return hex && qova::discovery::isDfuModeProductId(productId);
}

QString QOVAFirmwareViewController::arrivalName(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    if (isDfuArrival(userInfo))
        return m_knownNames.value(serial);
    const QString name =
        boundedShownText(m_namesSinceAnnounced.value(serial, text(userInfo, "productDeviceName")));
    if (!name.isEmpty())
        m_knownNames.insert(serial, name);
    return name;
}

bool QOVAFirmwareViewController::settleNotKnownUpdate(const QOVAFirmwareModelRef &row)
{
    if (row->upgradeState != 8 || !row->updateFailure || !row->failureText.isEmpty()
        || (row->updateError && row->updateError->hasOwnWords())
        || !QOVAUpgradeManager::mayHaveInstalled(*row->updateFailure))
        return false;
    QOVA_LOG(INFO, UI, "%s reports version %s after an update whose end was not known", qUtf8Printable(row->serialNumber),
             qUtf8Printable(row->version));
    // Offered again, unless the version it reports is the offer's or newer.
    row->upgradeState = row->isDFU() ? 2 : 1;
    row->updateFailure.reset();
    row->updateError.reset();
    row->clearFailure();
    return true;
}

void QOVAFirmwareViewController::removeIfGone(const QOVAFirmwareModelRef &row)
{
    if (!row->leftDuringFlash || indexOfRow(row) < 0 || QOVAIOManager::usbManagerShared()->findDevice(row->serialNumber))
        return;
    QOVA_LOG(INFO, UI, "%s left during its flash and has not come back: its row goes",
             qUtf8Printable(row->serialNumber));
    removeDeviceObjectWithSerialNumber(row->serialNumber);
}

// ---------------------------------------------------------------- page

void QOVAFirmwareViewController::viewDidAppear()
{
    QOVABaseViewController::viewDidAppear();
    QOVA_LOG(INFO, UI, "Enter firmware update page");
    const QList<QOVAFirmwareModelRef> rows = m_deviceModelList;
    for (const QOVAFirmwareModelRef &row : rows)
        row->uncheckedViewModel = false;
    for (const QOVAFirmwareModelRef &row : rows) {
        if (row->upgradeState != 6)
            checkSingleRemoteControl(row);
    }
    // The focus stays where it is on the window, else arrives on a control
    // that starts nothing; with none, no control of the page takes it.
    if (QWidget *arrival = arrivalControl())
        QOVAPageFocus::keepOrArrive(view(), arrival);
    else
        QOVAPageFocus::dropHiddenFocus(view());
    // The sign-in an Update asked for while the user was away, for the
    // same row of the same device.
    if (const std::optional<SignInOnReturn> waiting = std::exchange(m_signInOnReturn, std::nullopt)) {
        const QOVAFirmwareModelRef row = waiting->row.lock();
        if (!waiting->window.isCurrentOrLog("a firmware sign-in window"))
            return;
        if (!row || indexOfRow(row) < 0) {
            QOVA_LOG(INFO, UI, "The row that asked for a sign-in has gone with its device; no sign-in opens");
            return;
        }
        openSignInWindow(row);
    }
}

void QOVAFirmwareViewController::autoCheckAll()
{
    if (m_tipView)
        checkApplicationUpdate();
    const QList<QOVAFirmwareSectionRef> sections = m_sectionList;
    for (const QOVAFirmwareSectionRef &section : sections) {
        const QList<QOVAFirmwareModelRef> rows = section->deviceList;
        for (const QOVAFirmwareModelRef &row : rows) {
            if (row->canRefresh())
                checkForUpdateForModel(row);
        }
    }
}

// ---------------------------------------------------------------- remote control

void QOVAFirmwareViewController::checkSingleRemoteControl(const QOVAFirmwareModelRef &model)
{
    if (!model || model->type != 2)
        return;
    if (const QOVAFirmwareModelRef remote = model->remoteControl.lock()) {
        if (remote->upgradeState == 6 || remote->upgradeState == 4)
            return;
    }
    QPointer<QOVAFirmwareViewController> self(this);
    QOVAIOManager::usbManagerShared()->getDeviceInformation(
        m_rowReads.currentOrStart(), model->serialNumber,
        [self, model](const QOVAReplyObject &reply) {
            if (!self)
                return;
            const auto *ref = std::get_if<QOVAModelRef>(&reply);
            const auto info = ref ? qova_model_cast<DeviceInfoModel>(*ref) : nullptr;
            if (!info) {
                QOVA_LOG(INFO, UI, "Get device information failed. reason is %s", "the reply holds no device information");
                return;
            }
            QOVA_LOG(INFO, UI, "Get device information successfully.");
            if (flag(info->show_alert))
                model->gotWarning = true;
            const QString remoteName = info->remote_name.value_or(QString());
            const QString remoteVersion = info->remote_fw_version.value_or(QString());
            if (!remoteName.isEmpty() && integerValue(remoteVersion) > 0) {
                QOVA_LOG(INFO, UI, "Get device information successfully,and there is remote control");
                auto remote = QOVAFirmwareModel::make();
                remote->productName = boundedShownText(remoteName);
                remote->version = remoteVersion;
                remote->isRemoteUpdating = info->remote_upgrading.value_or(0) != 0;
                remote->active = info->remote_active.value_or(0) != 0;
                remote->upgradeState = remote->isRemoteUpdating ? 6 : 3;
                model->deviceName = boundedShownText(info->device_name);
                self->addRemoteControl(remote, model);
            } else {
                QOVA_LOG(INFO, UI, "Get device information successfully,but no remote control");
                if (const QOVAFirmwareModelRef remote = model->remoteControl.lock()) {
                    if (const QOVAFirmwareSectionRef section = self->getFirmwareSection(2))
                        section->deviceList.removeAll(remote);
                    self->endUpdate(remote);
                    self->abandonCheck(remote);
                }
                self->reloadTableView();
            }
        },
        [](const QOVAFailure &reason) {
            QOVA_LOG(INFO, UI, "Get device information failed. reason is %s", qUtf8Printable(reason.text()));
        });
}

void QOVAFirmwareViewController::addRemoteControl(const QOVAFirmwareModelRef &remote,
                                                  const QOVAFirmwareModelRef &bar)
{
    const QOVAFirmwareSectionRef section = getFirmwareSection(2);
    if (!section)
        return;
    if (const QOVAFirmwareModelRef existing = bar->remoteControl.lock()) {
        existing->productName = remote->productName;
        // A version read again after an upgrade whose end was not known
        // says where the remote control stands.
        const bool changed = existing->version != remote->version;
        existing->version = remote->version;
        const bool settled = settleNotKnownUpdate(existing);
        if (changed || settled)
            rejudgeOffer(existing);
        if ((existing->upgradeState == 0 || existing->upgradeState == 3) && !existing->checking)
            checkForUpdateForModel(existing);
        reloadTableView();
        upgrade_checkUpdateGroup(existing);
        return;
    }
    const int barIndex = int(section->deviceList.indexOf(bar));
    if (barIndex < 0)
        return;
    remote->type = 3;
    if (bar->type == 2)
        remote->deviceImage = QStringLiteral("Orbrin_remote");
    remote->relativeDeviceModel = bar;
    bar->remoteControl = remote;
    remote->serialNumber = bar->serialNumber;
    remote->checking = true;  // its check starts below
    section->deviceList.insert(barIndex + 1, remote);
    reloadTableView();
    checkForUpdateForModel(remote);
}

void QOVAFirmwareViewController::remoteSleep(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    QOVA_LOG(INFO, UI, "Device remote control %s slept", qUtf8Printable(serial));
    if (const QOVAFirmwareModelRef remote = rowFor(serial, 3)) {
        remote->active = false;
        reloadTableView();
    }
}

void QOVAFirmwareViewController::remoteActive(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    QOVA_LOG(INFO, UI, "Device remote control %s actived", qUtf8Printable(serial));
    if (const QOVAFirmwareModelRef remote = rowFor(serial, 3)) {
        remote->active = true;
        reloadTableView();
    }
}

void QOVAFirmwareViewController::remotePaired(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    QOVA_LOG(INFO, UI, "Device remote control %s paired", qUtf8Printable(serial));
    if (const QOVAFirmwareModelRef bar = rowFor(serial, 2))
        checkSingleRemoteControl(bar);
}

void QOVAFirmwareViewController::remoteUnpaired(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    QOVA_LOG(INFO, UI, "Device remote control %s unpaired", qUtf8Printable(serial));
    const QOVAFirmwareSectionRef section = getFirmwareSection(2);
    if (!section)
        return;
    if (const QOVAFirmwareModelRef remote = rowFor(serial, 3)) {
        section->deviceList.removeAll(remote);
        endUpdate(remote);
        abandonCheck(remote);
        remote->passwordCheck.stop();
    }
    if (const QOVAFirmwareModelRef bar = rowFor(serial, 2))
        bar->remoteControl.reset();
    reloadTableView();
}

void QOVAFirmwareViewController::remoteUpgraded(const QVariantMap &userInfo)
{
    const QString serial = text(userInfo, "productSeriaNumber");
    QOVA_LOG(INFO, UI, "Device remote control %s upgraded", qUtf8Printable(serial));
    const QOVAFirmwareModelRef remote = rowFor(serial, 3);
    if (!remote)
        return;
    if (userInfo.value(QStringLiteral("remoteUpgrade")).toBool()) {
        // Shown with the version the remote control reports now.
        confirmRemoteUpgrade(remote);
        return;
    }
    endUpdate(remote);
    remote->upgradeState = 8;
    remote->updateError.reset();
    remote->updateFailure = remoteUpgradeFailure(userInfo);
    // An error of the video bar's own says nothing of what the remote
    // control took: the version it reports now is read again.
    readRemoteVersionAfterNotKnown(remote);
    reloadTableView();
}

QOVAFailure QOVAFirmwareViewController::remoteUpgradeFailure(const QVariantMap &userInfo)
{
    // The video bar's report, by the status it came with: a refusal (4xx)
    // leaves the remote control with what it ran; any other status is an
    // error of the bar's own, after which it may have taken the firmware.
    const int status = userInfo.value(QStringLiteral("remoteUpgradeStatus")).toInt();
    const QString said = userInfo.value(QStringLiteral("remoteUpgradeStatusText")).toString().simplified().left(120);
    const QString text =
        QStringLiteral("the video bar reports that its remote control's upgrade failed (%1 %2)").arg(status).arg(said);
    if (status >= 400 && status < 500)
        return QOVAFailure::refused(status, text);
    return QOVAFailure::deviceFailed(status, text);
}

void QOVAFirmwareViewController::performLocalDFU(QOVAFirmwareUpgradeCell *cell, const QString &filePath)
{
    const QOVAFirmwareModelRef row = rowForView(cell);
    if (!row || row->type == 3)
        return;
    auto *window = new QOVAManualUpdateWindow(QSizeF(420, 220), filePath, row->version,
                                              QStringLiteral("Selected File Version"));
    window->initForLocalDFU(row->serialNumber);
    window->setTargetDevice(QOVAFirmwareUpgradeCell::shownName(*row), row->serialNumber);
    // While the file is flashed the row shows the installation, and takes
    // no offer from the device's passing DFU-mode arrival.
    QPointer<QOVAFirmwareViewController> self(this);
    window->setFlashObserver([self, row](QOVAManualUpdateWindow::Stage stage, double progress,
                                         const QString &reportedVersion) {
        if (!self)
            return;
        self->localUpdateChanged(row, stage, progress, reportedVersion);
    });
    window->show();
}

void QOVAFirmwareViewController::localUpdateChanged(const QOVAFirmwareModelRef &row,
                                                    QOVAManualUpdateWindow::Stage stage, double progress,
                                                    const QString &reportedVersion)
{
    switch (stage) {
    case QOVAManualUpdateWindow::Stage::Confirmation:
        return;
    case QOVAManualUpdateWindow::Stage::Progress:
        if (!row->localUpdate) {
            if (!row->canRefresh())
                return;  // an update of the page's own runs; the window's flash will fail
            abandonCheck(row);
            row->localUpdate = true;
            row->stateBeforeLocalUpdate = row->upgradeState;
            row->upgradeState = 6;
            // The window's start: the flash's own progress comes once the
            // device is in update mode.
            row->waitingForUpdateMode = true;
            row->clearFailure();
            // The device list says the device is being updated, also one
            // that was in recovery mode.
            setDeviceListStatus(2, row->serialNumber);
            // A remote control's upgrade goes through its video bar: the
            // flash takes the bar off the bus with the upgrade's requests,
            // whose answers will never come.
            const QOVAFirmwareModelRef remote = row->remoteControl.lock();
            if (remote && (remote->upgradeState == 4 || remote->upgradeState == 6)) {
                QOVA_LOG(ERROR, UI, "The video bar %s is flashed while its remote control was upgraded",
                         qUtf8Printable(row->serialNumber));
                endUpdate(remote);
                remote->upgradeState = 8;
                // Cut while it went: the remote control may have taken it.
                remote->updateError.reset();
                remote->updateFailure =
                    QOVAFailure::partSent(QStringLiteral("the video bar was flashed during the upgrade"));
                remote->progress = 0;
                redrawRow(remote);
                upgrade_checkUpdateGroup(remote);
            }
            row->progress = progress;
            redrawRow(row);
            return;
        }
        redrawProgress(row, progress);
        return;
    case QOVAManualUpdateWindow::Stage::Succeeded:
    case QOVAManualUpdateWindow::Stage::Failed:
        break;
    }
    if (!row->localUpdate)
        return;
    row->localUpdate = false;
    row->progress = 0;
    // Nothing flashes it now: a device left in update mode by a flash that
    // failed is in recovery mode again; one the flash succeeded on is on its
    // way back in run mode.
    updateDeviceListModel(row, stage == QOVAManualUpdateWindow::Stage::Succeeded);
    // The row takes up where it was, but for what the flash made stale: an
    // earlier update's failure (its text went when the flash began) leaves
    // the offer standing, and a row without an answer of the server (its
    // check was given up for the flash) is checked again.
    row->upgradeState = row->stateBeforeLocalUpdate;
    if (row->upgradeState == 8)
        row->upgradeState = row->isDFU() ? 2 : 1;
    // The version the device reports now; the offer is judged against it,
    // also while the row still has the device in DFU mode (its return in
    // run mode may be told after the flash's end).
    const bool versionKnown = stage == QOVAManualUpdateWindow::Stage::Succeeded && !reportedVersion.isEmpty();
    if (versionKnown)
        row->version = boundedShownText(reportedVersion);
    rejudgeOffer(row, versionKnown);
    reloadTableView();
    upgrade_checkUpdateGroup(row);
    if (row->upgradeState == 3 && !row->checking)
        checkForUpdateForModel(row);
}

void QOVAFirmwareViewController::updateIfNeedPassword(QOVAFirmwareUpgradeCell *cell)
{
    const QOVAFirmwareModelRef row = rowForView(cell);
    if (!row)
        return;
    if (row->gotWarning) {
        const QString message = qtTrId("STRING_DEVICE_DIAGNOSTIC_WARNING");
        if (alertHandler())
            alertHandler()(message);
        else
            QMessageBox::warning(QOVAShell::parentWindow(), QStringLiteral("Zentaro Orvalinde"), message);
        return;
    }
    if (row->isDFU()) {
        startUpdateModel(row);
        return;
    }
    if (row->type == 2 || row->type == 4 || row->type == 3) {
        if (row->type == 3 && row->relativeDeviceModel && row->relativeDeviceModel->isDFU()) {
            QOVA_LOG(INFO, UI, "Attempt to update remote control for a DFU device.");
            return;
        }
        // The answer acts for this row, and only while the user is still
        // on the page and has not asked again; a sign-in window it opens
        // only while no later Update has asked for one.
        QPointer<QOVAFirmwareViewController> self(this);
        row->updateAskedName = subjectOf(*row).deviceName;
        const QOVAActionTicket ticket = row->passwordCheck.start();
        const QOVAActionTicket window = m_signInGate.start();
        QOVAIOManager::usbManagerShared()->getOrbrinPasswordEnableModel(
            ticket, row->serialNumber,
            [self, row, ticket, window](const QOVAReplyObject &reply) {
                if (!self || !ticket.isCurrentOrLog("a firmware password check"))
                    return;
                row->passwordCheck.stop();
                const auto *ref = std::get_if<QOVAModelRef>(&reply);
                const auto model = ref ? qova_model_cast<PasswordEnableModel>(*ref) : nullptr;
                if (!model || !model->isEnable_password()) {
                    self->startUpdateModel(row);
                    return;
                }
                if (!window.isCurrentOrLog("a firmware sign-in window"))
                    return;
                // Nothing opens over the page the user went to: the window
                // waits for the user's return to this page.
                if (!self->isOnScreen()) {
                    QOVA_LOG(INFO, UI, "%s asks for its password; the sign-in opens when the firmware page is back",
                             qUtf8Printable(row->serialNumber));
                    self->m_signInOnReturn = SignInOnReturn{row, window};
                    return;
                }
                self->openSignInWindow(row);
            },
            [self, row, ticket](const QOVAFailure &reason) {
                const QString why = QStringLiteral("its password check failed (%1): %2")
                                        .arg(QLatin1String(QOVAFailure::causeName(reason.cause())), reason.text());
                QOVA_LOG(ERROR, DFU, "Failed to get password enable status (%s), reason is %s",
                         QOVAFailure::causeName(reason.cause()), qUtf8Printable(reason.text()));
                if (!self || !ticket.isCurrentOrLog("a firmware password check"))
                    return;
                row->passwordCheck.stop();
                // Nothing started: the user is told what happened, and Update
                // stays to try again. The update was not sent; the log says
                // what became of the check.
                self->endUpdateAs(row, QOVAFailure::notSent(why), requestFailureText(reason));
            });
        return;
    }
    startUpdateModel(row);
}

void QOVAFirmwareViewController::openSignInWindow(const QOVAFirmwareModelRef &row)
{
    // Another row's window goes, and its sign-in with it.
    if (m_signInWindow) {
        m_signInWindow->orderOut();
        m_signInWindow->deleteLater();
    }
    m_signInWindow = new QOVAUpgradeSignInWindow(QSizeF(420, 200), row);
    // A window of one sign-in: it goes with its close, out of the
    // accessibility tree too.
    m_signInWindow->setAttribute(Qt::WA_DeleteOnClose);
    // It signs in to that row's device: that device's departure closes it,
    // another's leaves it open.
    QOVADialog::setDevice(m_signInWindow, row->serialNumber);
    // One sign-in of the device at a time: its button waits for the one out.
    QOVADeviceRequests::holdWhileUnderWay(m_signInWindow->signInButton(), row->serialNumber,
                                          QOVAUserRequest::FirmwareSignIn);
    m_signInWindow->setSignInDelegate(this);
    m_signInWindow->showWindow();
}

bool QOVAFirmwareViewController::isOnScreen() const
{
    QOVAShell *shell = QOVAShell::current();
    return shell && shell->isOnScreen(this);
}

void QOVAFirmwareViewController::signInUsingPassword(QOVAUpgradeSignInWindow *window, const QString &password)
{
    const QOVAFirmwareModelRef model = window ? window->model() : nullptr;
    if (!model)
        return;
    // The answer belongs to this window's sign-in: it closes this window and
    // updates this window's row, and only while the window is still open
    // and waiting for it (Cancel, or another row's window, ended it).
    // A window closed because the user went to another page leaves the
    // sign-in under way: its end is then told under the device.
    const QOVADeviceRequests::Asked signIn{QOVAUserRequest::FirmwareSignIn, askedSubjectOf(*model),
                                           {{QStringLiteral("password"), password}}};
    // One sign-in of the device at a time (its button is held meanwhile):
    // Return again while one is out starts nothing, so the one out keeps
    // its answer and goes on to the update; the user is told that one is
    // under way.
    if (QOVADeviceRequests::isUnderWay(signIn.subject.serialNumber, signIn.request)) {
        QOVADeviceRequests::tellUnderWay(signIn);
        return;
    }
    QPointer<QOVAFirmwareViewController> self(this);
    QPointer<QOVAUpgradeSignInWindow> asked(window);
    const QOVAActionTicket ticket = window->startSignIn();
    // Its end is told under the device when the page no longer says it
    // (the window has gone); a sign-in the user gave up says nothing.
    const bool sent = QOVADeviceRequests::ask(
        signIn, {}, this,
        [self, asked, model, ticket](const QOVADeviceRequests::Ended &end) {
            if (!ticket.isCurrentOrLog("a firmware sign-in"))
                return true;
            model->signIn.stop();
            if (end.end == QOVADeviceRequests::End::Done) {
                if (asked)
                    asked->orderOut();
                if (self->indexOfRow(model) >= 0)
                    self->startUpdateModel(model);
                return true;
            }
            if (!asked || !asked->isVisible())
                return false;
            asked->showNotification(signInFailureText(end.failure));
            return true;
        });
    if (!sent)
        model->signIn.stop();
}

void QOVAFirmwareViewController::didLeaveMainWindow()
{
    QOVABaseViewController::didLeaveMainWindow();
    // Nothing stays over the page the user went to: the sign-in window open
    // goes with its sign-in. (A password check under way goes on: an update
    // that needs none starts, and one that needs the sign-in opens its
    // window when the user is back.)
    if (m_signInWindow) {
        m_signInWindow->closeForOtherPage();
        m_signInWindow->deleteLater();
    }
}
