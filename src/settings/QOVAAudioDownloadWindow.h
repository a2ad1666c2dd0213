#pragma once
// Tells the user that the audio test recording is still being fetched from
// the device: three texts and a spinner, no buttons, and it takes no keys.
// While it is open a transparent mask blocks clicks on the page, and the
// page hears no key; only its owner hides it. A screen reader reads what it
// waits for as it shows, and again on any key pressed while it is up (the
// key moves nothing).

#include "QOVAPlainWindow.h"

class QOVALabel;
class QOVAProgressIndicator;

class QOVAAudioDownloadWindow : public QOVAPlainWindow {
    Q_OBJECT
public:
    QOVAAudioDownloadWindow(double width, double height);
    explicit QOVAAudioDownloadWindow(const QRectF &frame);

    QOVALabel *titleLabel() const { return m_titleLabel; }
    QOVALabel *informationLable() const { return m_informationLable; }
    QOVALabel *sendingLabel() const { return m_sendingLabel; }
    QOVAProgressIndicator *indicator() const { return m_indicator; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyWhileWaiting(const QKeyEvent *key) override;

private:
    void setupUI();
    QString spokenText() const;

    QOVALabel *m_titleLabel = nullptr;
    QOVALabel *m_informationLable = nullptr;
    QOVALabel *m_sendingLabel = nullptr;
    QOVAProgressIndicator *m_indicator = nullptr;
};
