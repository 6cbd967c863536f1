#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// Reads what is still whole in JSON text that does not parse as a whole: a file cut short, a few
// bytes that are not UTF-8, stray bytes after the last member. The text is split into the members
// (or elements) of its outermost object (or array) by their structure alone, and each is parsed
// on its own; those that do not parse are left out. Where the structure itself breaks off, the
// split goes on at the next place where `resumeAt` occurs, if one is given: a byte sequence that
// the writer puts before every member and that cannot occur inside one (such as a line break
// with the members' indentation and their opening quote). Without it, whatever follows such a
// point is lost. Text that does not start as an object (or an array) gives nothing.
class JsonSalvage {
public:
    // The members of the outermost object that parse, in the text's order (a repeated name
    // appears as often as it is written).
    static QList<std::pair<QString, QJsonValue>> objectMembers(const QByteArray& json,
                                                               const QByteArray& resumeAt = {});
    // The elements of the outermost array that parse, in the text's order.
    static QList<QJsonValue> arrayElements(const QByteArray& json, const QByteArray& resumeAt = {});
};
