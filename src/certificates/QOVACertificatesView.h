#pragma once
// The certificates page of a device: the switch for the device's validation
// of server certificates, the certificate signing request, and the table of
// installed certificates with their details, deletion and installation. The
// page never talks to the device: every action goes to its delegate, whose
// outcomes come back through the update operations below.

#include "QOVACertificateDetailWindow.h"
#include "QOVACertificatesViewDelegate.h"
#include "QOVACreateCertificateWindow.h"
#include "QOVADisplayBaseView.h"
#include "QOVAFailure.h"
#include "QOVAInstallCertificateWindow.h"
#include "models/CertInfo.h"
#include "models/ValidateCertificateModel.h"

#include <QList>
#include <QPointer>

#include <memory>

class ITSwitch;
class QOVAButton;
class QOVALabel;

// The shown text and detail address of a device's certificate type value.
namespace qovacert {
QString changeTypeFrom(const QString &deviceType);     // "" for an unknown value
QString detailUrlForText(const QString &shownText);    // "" for an unknown text
QString deviceTypeForText(const QString &shownText);   // "" for an unknown text
} // namespace qovacert

// One action of a certificate window (a signing request; an install of a
// file or of its private key's password) and the window that sent it,
// captured when it is sent: its end acts on that window alone, and only
// while the window still runs it.
template <class Window>
struct QOVACertificateWindowAction {
    QPointer<Window> window;
    QOVAActionTicket ticket = QOVAActionTicket::none();

    // The window while it still runs the action, else none (logged).
    Window *openWindow(const char *action) const
    {
        return window && ticket.isCurrentOrLog(action) ? window.data() : nullptr;
    }
};
using QOVASigningRequest = QOVACertificateWindowAction<QOVACreateCertificateWindow>;
using QOVACertificateInstall = QOVACertificateWindowAction<QOVAInstallCertificateWindow>;

// How a certificate action that did not go through ended, as its request
// ended (the controller says which; the failure's cause adds the detail):
// the device refused it and holds what it held; it is not known whether
// the device took it; or it never went to the device.
enum class QOVACertificateActionEnd { Refused, NotKnown, NotSent };

class QOVACaCell;

class QOVACaCellDelegate {
public:
    virtual ~QOVACaCellDelegate() = default;
    virtual void watchCertificateDetailInformation(const QString &shownType) = 0;
};

// One row of the table.
class QOVACaCell : public QWidget {
    Q_OBJECT
public:
    explicit QOVACaCell(QWidget *parent = nullptr);

    QOVALabel *issuedToLabel() const { return m_issuedToLabel; }
    QOVALabel *issuedByLabel() const { return m_issuedByLabel; }
    QOVALabel *expirationLabel() const { return m_expirationLabel; }
    QOVALabel *typeLabel() const { return m_typeLabel; }
    QOVALabel *noneLabel() const { return m_noneLabel; }
    QOVAButton *deleteButton() const { return m_deleteButton; }

    void setCellDelegate(QOVACaCellDelegate *delegate) { m_cellDelegate = delegate; }
    // YES: only "no records"; NO: the four columns and the button.
    void reLayoutCaCell(bool empty);
    void deleteCertificate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QOVALabel *m_issuedToLabel = nullptr;
    QOVALabel *m_issuedByLabel = nullptr;
    QOVALabel *m_expirationLabel = nullptr;
    QOVALabel *m_typeLabel = nullptr;
    QOVALabel *m_noneLabel = nullptr;
    QOVAButton *m_deleteButton = nullptr;
    QOVACaCellDelegate *m_cellDelegate = nullptr;
};

// The header row of the table.
class QOVACertificateRecordView : public QWidget {
    Q_OBJECT
public:
    explicit QOVACertificateRecordView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class QOVACertificatesView : public QOVADisplayBaseView,
                             public QOVACaCellDelegate,
                             public QOVACertificateDetailWindowDelegate,
                             public QOVACreateCertificateWindowDelegate,
                             public QOVAInstallCertificateWindowDelegate {
    Q_OBJECT
public:
    explicit QOVACertificatesView(const QString &productID, QWidget *parent = nullptr);

    void setCertificatesViewDelegate(QOVACertificatesViewDelegate *delegate);
    QOVACertificatesViewDelegate *certificatesViewDelegate() const;

    void handleDisplayViewEvent() override;
    void cancelDisplayViewEvent() override;

    // --- outcomes from the delegate -------------------------------------
    void updateInstalledCertificateView(const std::shared_ptr<const CertInfo> &model);
    void updateValidateCertificate(const ValidateCertificateModel &model);
    void updateView();
    void popupCertificateDetailWindow(const QString &detail);
    // The detail request failed: no window, and rows can be clicked again.
    void certificateDetailFailed();
    // The signing request being sent now: the open form's action.
    QOVASigningRequest signingRequestUnderWay() const;
    // The outcome of a signing request, for the form that sent it while it
    // still waits for it (dropped once that form is closed): made, or how
    // it did not go through (the device's words, for a refusal; whether it
    // may have been made; what to do). Whether a form showed it (none: its
    // form was closed or replaced).
    bool createCertificateSigningRequestSuccess(const QOVASigningRequest &request);
    bool createCertificateSigningRequestFailed(const QOVASigningRequest &request, QOVACertificateActionEnd end,
                                               const QOVAFailure &failure);
    // The signing request file could not be fetched or saved.
    void downloadCertificateSigningRequestFailed();
    // The device did not take the validation switch: it goes back.
    void validServerCertificateFailed(bool requested);
    // The install being sent now: the open install window's action.
    QOVACertificateInstall installUnderWay() const;
    // The ends of an install. Each goes to the window that sent it while
    // that window still runs it; otherwise (the window was closed, or gave
    // up waiting) the page says once how it ended. A success, or an end
    // that leaves open what the device holds, re-reads the list (and says
    // so), which then shows what the device holds.
    void closeInstallCertificateWindow(const QOVACertificateInstall &install);
    void popupFailureInstallWindow(const QOVACertificateInstall &install, QOVACertificateActionEnd end,
                                   const QOVAFailure &failure);
    // The private-key password was not taken, or may not have been.
    void vertifyPassword(const QOVACertificateInstall &install, QOVACertificateActionEnd end,
                         const QOVAFailure &failure);

    // --- user actions ---------------------------------------------------
    void validCertificate();
    void createNewCertificate();
    void installExistedCertificate();

    // --- window delegates -------------------------------------------------
    void watchCertificateDetailInformation(const QString &shownType) override;
    void deleteCertificate(QOVACertificateDetailWindow *window) override;
    void createCertificateWithParameters(const QJsonObject &subject) override;
    void downloadCertificate() override;
    void installCertificateWithFilepath(const QString &filePath, const QString &typeUrl) override;
    void verifyPassword(const QString &password) override;

    // --- parts, for the owner and tests -----------------------------------
    QString productID() const { return m_productID; }
    QOVALabel *validCertificateLabel() const { return m_validCertificateLabel; }
    ITSwitch *validSwitch() const { return m_validSwitch; }
    QOVALabel *validReminderLabel() const { return m_validReminderLabel; }
    QOVALabel *createLabel() const { return m_createLabel; }
    QOVAButton *createButton() const { return m_createButton; }
    QOVALabel *installLabel() const { return m_installLabel; }
    QOVAButton *installButton() const { return m_installButton; }
    QOVACertificateRecordView *recordView() const { return m_recordView; }
    QWidget *caTableView() const { return m_caTableView; }
    QList<QOVACaCell *> cells() const { return m_cells; }
    QOVACreateCertificateWindow *creatCAWindow() const { return m_creatCAWindow; }
    QOVAInstallCertificateWindow *installCAWindow() const { return m_installCAWindow; }
    std::shared_ptr<const CertInfo> infoModel() const { return m_infoModel; }
    QString certificateType() const { return m_certificateType; }
    QString deleteCertificateType() const { return m_deleteCertificateType; }
    bool isDetailPending() const { return m_detailPending; }

private:
    void setupCertificatesUI();
    void setupVaskoCertificatesUI();
    void reloadTable();
    // Says how an install whose window is gone ended.
    enum class InstallEnd { Installed, NotInstalled, NotKnown };
    void tellInstallEnded(InstallEnd end);
    // What an install or its password that did not go through comes to for
    // the page: the list read again when the device may hold it, and how a
    // window gone is told of it.
    InstallEnd installEnded(QOVACertificateActionEnd end);
    void layoutBelowTable();
    void setReminder(bool on);
    static void setButtonEnabled(QOVAButton *button, bool enabled);

    QString m_productID;
    QOVALabel *m_validCertificateLabel = nullptr;
    ITSwitch *m_validSwitch = nullptr;
    QOVALabel *m_validReminderLabel = nullptr;
    QOVALabel *m_createLabel = nullptr;
    QOVAButton *m_createButton = nullptr;
    QOVACertificateRecordView *m_recordView = nullptr;
    QOVALabel *m_installLabel = nullptr;
    QOVAButton *m_installButton = nullptr;
    QWidget *m_caTableView = nullptr;
    QList<QOVACaCell *> m_cells;
    QPointer<QOVACreateCertificateWindow> m_creatCAWindow;
    QPointer<QOVAInstallCertificateWindow> m_installCAWindow;
    std::shared_ptr<const CertInfo> m_infoModel;
    QString m_certificateType;
    QString m_deleteCertificateType;
    bool m_detailPending = false;
    QPointer<QOVACertificateDetailWindow> m_detailWindow;
    QOVACertificatesViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};
