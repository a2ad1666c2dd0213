#pragma once
// The close button of a tip band: the close icon, reached with Tab, pressed
// with Return or Space, with the kit's focus ring while it has the focus.
// Read as a button named "Close".

#include "QOVAButton.h"

class CloseTipButton : public QOVAClickable {
    Q_OBJECT
public:
    explicit CloseTipButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
