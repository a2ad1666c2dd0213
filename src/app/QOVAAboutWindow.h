#pragma once
// The About window, opened from the application menu and titled as that
// menu item: the application's icon, its full name, its version, the
// copyright line and the version of Qt it runs on, with a Close button.

#include <QDialog>

class QOVAButton;
class QOVALabel;

class QOVAAboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit QOVAAboutWindow(QWidget *parent = nullptr);

    // The application's icon, drawn from its SVG at the usual sizes.
    static QIcon applicationIcon();

    QOVALabel *nameLabel() const { return m_name; }
    QOVALabel *versionLabel() const { return m_version; }
    QOVALabel *copyrightLabel() const { return m_copyright; }
    QOVALabel *qtVersionLabel() const { return m_qtVersion; }
    QOVAButton *closeButton() const { return m_close; }

private:
    QOVALabel *m_name = nullptr;
    QOVALabel *m_version = nullptr;
    QOVALabel *m_copyright = nullptr;
    QOVALabel *m_qtVersion = nullptr;
    QOVAButton *m_close = nullptr;
};
