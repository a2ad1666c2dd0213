#pragma once
// The form in which the user enters the subject of a certificate signing
// request for the device to create: six fields, all needed; a Create with
// one left empty names it on the error line and puts the focus in it.
// The country is checked as the device checks it (a two-letter code) before
// anything is sent. Success turns the window into a success view (with
// Download of "client.csr"); a refusal keeps the form as typed, says why on
// its error line and lets the user correct it and create again.
//
// Each Create is an action of the window's request line, from the press to
// the device's answer: the page hands the window an answer only while its
// ticket is current. Closing the window ends it.

#include "QOVAWindow.h"
#include "util/QOVAActionTicket.h"

#include <QJsonObject>
#include <QPointer>

class QOVAButton;
class QOVAImageView;
class QOVALabel;
class QOVATextField;

class QOVACreateCertificateWindowDelegate {
public:
    virtual ~QOVACreateCertificateWindowDelegate() = default;
    virtual void createCertificateWithParameters(const QJsonObject &subject) = 0;
    virtual void downloadCertificate() = 0;
};

class QOVACreateCertificateWindow : public QOVAWindow {
    Q_OBJECT
public:
    enum { FieldCount = 6 };

    QOVACreateCertificateWindow(double width, double height);

    void setCreateWindowDelegate(QOVACreateCertificateWindowDelegate *delegate);
    QOVACreateCertificateWindowDelegate *createWindowDelegate() const;

    // The subject keys, in the order of the fields.
    static const char *const kSubjectKeys[FieldCount];

    QOVATextField *field(int index) const { return m_fields[index]; }
    QOVALabel *fieldLabel(int index) const { return m_labels[index]; }
    QOVAButton *createButton() const { return m_createButton; }
    QOVAButton *cancelButton() const { return m_cancelButton; }
    QOVAButton *downloadButton() const { return m_downloadButton; }
    QOVAButton *closeButton() const { return m_closeButton; }
    QOVAImageView *resultImageView() const { return m_resultImageView; }
    QOVALabel *resultLabel() const { return m_resultLabel; }
    QOVALabel *fileNameLabel() const { return m_fileNameLabel; }
    QOVALabel *failedLabel() const { return m_failedLabel; }
    // The line under the fields that says why the last Create did not work.
    QOVALabel *errorLabel() const { return m_errorLabel; }
    bool isCreateSuccess() const { return m_isCreateSuccess; }
    bool isRequesting() const { return m_request.isRunning(); }
    // The request sent and not yet answered; the ticket of no action when none.
    QOVAActionTicket requestAction() const { return m_request.current(); }

    void checkInputStatus();
    void createCertificate();
    void cancelCreate();
    // Hidden, and the request under way is no longer this window's.
    void close() override;
    // Escape: Cancel or Close; on the request made, the window goes
    // without a download (its one button saves, and Escape never does).
    void reject() override;
    void downloadCertificate();
    void layoutCreateSuccessView();
    void layoutCreateFailedView();
    // The request did not work: the form stays as typed, with the text on
    // its error line, and Create works again.
    void layoutCreateRefusedView(const QString &text);

    // Whether the device takes the text as a subject's country: two letters
    // of the Latin alphabet.
    static bool isCountryCode(const QString &text);

private:
    void layoutCreateCertificateView();
    void hideTheInputs(bool hide);
    // The line under the fields says the text, and a screen reader says it.
    void showError(const QString &text);
    QOVAButton *dialogButton(const char *key, bool enabled);

    QOVALabel *m_titleLabel = nullptr;
    QOVALabel *m_tipLabel = nullptr;
    QOVALabel *m_labels[FieldCount] = {};
    QOVATextField *m_fields[FieldCount] = {};
    QOVAButton *m_cancelButton = nullptr;
    QOVAButton *m_createButton = nullptr;
    QOVAImageView *m_resultImageView = nullptr;
    QOVALabel *m_resultLabel = nullptr;
    QOVALabel *m_fileNameLabel = nullptr;
    QOVAButton *m_downloadButton = nullptr;
    QOVALabel *m_failedLabel = nullptr;
    QOVALabel *m_errorLabel = nullptr;
    QOVAButton *m_closeButton = nullptr;
    bool m_isCreateSuccess = false;
    // The field the error line says is empty; -1 when it says nothing of one.
    int m_missingField = -1;
    QOVAActionLine m_request;
    QOVACreateCertificateWindowDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};
