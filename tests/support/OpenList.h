// A drop-down's list walked by keys, as the user walks it.
#pragma once

#include "HungTestBound.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QString>
#include <QTest>

namespace testsupport {

// Opens the list with Alt+Down and steps down it to the row titled title
// (a dozen rows at most). The list's rows once on that row, else null (the
// list never opened, or the row was never reached).
inline QAbstractItemView *walkOpenListTo(QComboBox *popup, const QString &title)
{
    popup->setFocus(Qt::TabFocusReason);
    QTest::keyClick(popup, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *rows = popup->view();
    if (!QTest::qWaitFor([&] { return rows->isVisible(); }, hungTestBoundMs()))
        return nullptr;
    for (int i = 0; i < 12 && rows->currentIndex().data().toString() != title; ++i)
        QTest::keyClick(rows, Qt::Key_Down);
    return rows->currentIndex().data().toString() == title ? rows : nullptr;
}

} // namespace testsupport
