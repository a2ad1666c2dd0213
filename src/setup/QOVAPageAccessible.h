#pragma once
// A page that a screen reader names as the focus enters it: read as a
// panel called by the page's title ("Sign In panel, Password password
// text"), where a plain widget is left out as mere layout. The page's
// accessible name is its title; setTitle() follows a new title.

#include <QString>

class QWidget;

namespace QOVAPageAccessible {

// Makes page a named panel (once per page; the interface factory is
// installed with the first).
void setTitle(QWidget *page, const QString &title);

} // namespace QOVAPageAccessible
