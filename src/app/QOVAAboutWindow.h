#pragma once
// The About window, opened from the application menu and titled as that
// menu item: the application's icon, its full name, its version, the
// copyright line, the version of Qt it runs on and the home page's link,
// with a Close button. A titled dialog with only a close button (under
// Wayland a window without a title bar, outlined).

#include "QOVADialog.h"

class HyperlinkTextField;
class QOVAButton;
class QOVALabel;

class QOVAAboutWindow : public QOVADialog {
    Q_OBJECT
public:
    explicit QOVAAboutWindow(QWidget *parent = nullptr);

    // The application's icon, drawn from its SVG at the usual sizes.
    static QIcon applicationIcon();
    // The application's home page.
    static QString homePage();

    QOVALabel *nameLabel() const { return m_name; }
    QOVALabel *versionLabel() const { return m_version; }
    QOVALabel *copyrightLabel() const { return m_copyright; }
    QOVALabel *qtVersionLabel() const { return m_qtVersion; }
    QOVAButton *closeButton() const { return m_close; }
    HyperlinkTextField *homePageLink() const { return m_homePage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QOVALabel *m_name = nullptr;
    QOVALabel *m_version = nullptr;
    QOVALabel *m_copyright = nullptr;
    QOVALabel *m_qtVersion = nullptr;
    HyperlinkTextField *m_homePage = nullptr;
    QOVAButton *m_close = nullptr;
};
