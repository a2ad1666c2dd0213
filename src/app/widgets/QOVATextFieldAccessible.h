#pragma once
// What assistive technology reads of the kit's text field: what it reads of
// a line edit (name, text, caret, selection, editing, states, the events the
// line edit sends), and the field's text as one run of uniform formatting
// when a screen reader asks for its text attributes.

class QAccessibleInterface;
class QLineEdit;

namespace QOVAAccessibility {

QAccessibleInterface *textFieldInterface(QLineEdit *field);

} // namespace QOVAAccessibility
