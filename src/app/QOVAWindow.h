#pragma once
// The base of the dialogs that open over the main window (a QOVADialog):
// centred over the main window's content (placed by the compositor under
// Wayland) and kept above it, while the page below is dimmed and blocked by
// its mask. Subclasses add their content after construction and call show,
// close and adjustToSize.
//
// A dialog takes Escape as its reject button and Return as its highlighted
// button (the button roles of QOVADialog), keeps the Quit shortcut working,
// and is read by assistive technology as a dialog named by its title.

#include "QOVADialog.h"

#include <QSize>

class QOVAButton;

class QOVAWindow : public QOVADialog {
    Q_OBJECT
public:
    // A dialog of the given size (the size show gives it).
    QOVAWindow(double width, double height);

    QSizeF windowSize() const { return m_windowSize; }

    // Centred over the main window, above it, key; the page gets its mask.
    virtual void show();
    // Hidden, and the page mask taken away. The object stays.
    virtual void close();
    void closeWindow() override { close(); }
    // New size, centred again over the content recorded by show.
    void adjustToSize(double width, double height);

    // One of the three looks of a dialog button: the default action (enabled
    // and highlighted), enabled, or disabled (whatever the highlight).
    static void formatButton(QOVAButton *button, bool enabled, bool highlighted);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QSizeF m_windowSize;
};
