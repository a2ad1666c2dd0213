#pragma once
// The keys of a dialog window: Escape cancels, Return chooses the default
// button, and the application's Quit shortcut (Ctrl+Q) still quits while the
// dialog has the focus. Every dialog base of the application makes one.
//
// Escape clicks the cancel button: the one set with setCancelButton, else the
// shown button titled Cancel or Close, else the only shown button; without
// any, Escape does nothing. Return (where the focused widget leaves it, as a
// text field does) clicks the default button: the one set with
// setDefaultButton, else the shown button with the default look (the dialog
// button look "enabled and highlighted"), else the only shown button. A
// button marked destructive is never the default.

#include <QObject>
#include <QPointer>

class QOVAButton;
class QWidget;

class QOVADialogKeys : public QObject {
    Q_OBJECT
public:
    // The keys of this dialog, made on first use.
    static QOVADialogKeys *of(QWidget *dialog);

    void setCancelButton(QOVAButton *button) { m_cancel = button; }
    void setDefaultButton(QOVAButton *button) { m_default = button; }
    // The button Escape and Return would click now (nothing when none).
    QOVAButton *cancelButton() const;
    QOVAButton *defaultButton() const;

    // Marks the button with the default look (or takes the mark away).
    static void markDefault(QOVAButton *button, bool isDefault);
    // A button whose action cannot be taken back: never chosen by Return.
    static void markDestructive(QOVAButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QOVADialogKeys(QWidget *dialog);
    void addQuitShortcut();

    QWidget *m_dialog;
    QPointer<QOVAButton> m_cancel;
    QPointer<QOVAButton> m_default;
};
