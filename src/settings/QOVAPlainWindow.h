#pragma once
// The small prompt windows of the settings pages: a frameless dialog
// (QOVADialog) over the main window, centred over its content when shown (or
// kept where its frame puts it; the compositor places it under Wayland),
// with a page mask on while it is open: the dimming mask, or the transparent
// one that only blocks clicks.
//
//   auto *w = new QOVAAudioDownloadWindow(420, 170);
//   w->showWindow();   // centred, invisible mask on
//   w->orderOut();     // hidden, mask off

#include "QOVADialog.h"

#include <QRectF>
#include <QSizeF>

class QOVAButton;

class QOVAPlainWindow : public QOVADialog {
    Q_OBJECT
public:
    enum class Mask { Dimming, Invisible };
    using QOVADialog::parentView;

    // Centred when shown.
    QOVAPlainWindow(double width, double height, Mask mask);
    // Kept at the frame's origin (bottom-left, on the screen) when shown.
    QOVAPlainWindow(const QRectF &frame, Mask mask);

    QSizeF windowSize() const { return m_windowSize; }
    QRectF windowFrame() const { return m_windowFrame; }
    bool defaultCenter() const { return m_defaultCenter; }

    virtual void showWindow();
    virtual void orderOut();
    void closeWindow() override { orderOut(); }
    // Another size, centred again over the content it was shown over.
    void adjustToSize(double width, double height);

    // A prompt button: outlined accent look when enabled, grey when not.
    static void setButtonEnabled(QOVAButton *button, bool state);

protected:
    // A prompt whose other choice cannot be taken back (a restart): Escape
    // and Return take the safe button, where the focus starts; the other is
    // only pressed as itself.
    void setSafeChoice(QOVAButton *safe, QOVAButton *irreversible);

    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PageMask pageMask() const { return m_mask == Mask::Dimming ? PageMask::Dimming : PageMask::Invisible; }

    QSizeF m_windowSize;
    QRectF m_windowFrame;
    bool m_defaultCenter = true;
    Mask m_mask;
};
