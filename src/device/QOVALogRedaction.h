#pragma once
// Reply models are logged whole; what must never reach a log line is taken
// out first: values of keys naming a password, and the user name and
// password part of addresses ("scheme://user:secret@host/path").

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The address without its user information; other texts unchanged.
QString addressWithoutUserInfo(const QString &text);
// Compact JSON of the object with secrets replaced by "***" and addresses
// stripped of their user information, at any depth.
QByteArray redactedJsonText(const QJsonObject &object);
