#pragma once
// Keeps the focus off a page's destructive control (Restart, Reset) as the
// page arrives. Qt hands the focus of a page being hidden to the next
// control in Tab order, which may be the new page's destructive button: a
// Return meant for the old page would then restart or reset the device.
// Right after the page is shown, a focus found on the control goes back to
// the control before it in Tab order outside the page (the side menu), or
// nowhere. Tab still reaches the control, and Return or Space there still
// acts.

class QWidget;

namespace QOVADestructiveFocus {

void guard(QWidget *page, QWidget *destructive);

} // namespace QOVADestructiveFocus
