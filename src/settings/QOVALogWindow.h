#pragma once
// The collecting window shown while the device's log or crash files are
// fetched: a heading, an explanation and "receiving" with a spinner. It has
// no control of its own, takes no keys (they stay with the Download that
// started it, and the page hears none while it is up: the fetch holds both
// downloads) and dims the page while it is up; the log page closes it when
// the fetch is over. A screen reader reads its heading and explanation as
// it shows, and again on Tab or Shift+Tab; Escape is told that the fetch
// cannot be stopped.

#include "QOVAPlainWindow.h"

class QOVALabel;
class QOVAProgressIndicator;

class QOVALogWindow : public QOVAPlainWindow {
    Q_OBJECT
public:
    QOVALogWindow(double width, double height);
    explicit QOVALogWindow(const QRectF &frame);

    QOVALabel *titleLabel() const { return m_titleLabel; }
    QOVALabel *informationLable() const { return m_informationLable; }
    QOVALabel *sendingLabel() const { return m_sendingLabel; }
    QOVAProgressIndicator *indicator() const { return m_indicator; }

    void orderOut() override;

protected:
    void showEvent(QShowEvent *event) override;
    // A key says the window again; Escape says that the collection cannot
    // be stopped (the device finishes it on its own).
    void keyWhileWaiting(const QKeyEvent *key) override;

private:
    void setupLogWindowUI();
    QString spokenText() const;

    QOVALabel *m_titleLabel = nullptr;
    QOVALabel *m_informationLable = nullptr;
    QOVALabel *m_sendingLabel = nullptr;
    QOVAProgressIndicator *m_indicator = nullptr;
};
