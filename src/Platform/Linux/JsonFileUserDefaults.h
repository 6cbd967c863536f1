#pragma once

#include "Platform/UserDefaults.h"

#include <QByteArray>
#include <QHash>

// The user-defaults store kept as a small JSON file, by default "Parlova/settings.json" in the
// user's configuration folder. The whole file is read once at creation and replaced atomically
// at every write that changes it, so each write is on disk before setObject() returns.
//
// Every value is stored with its type, as a one-member object named after the type:
//   {"string": "Toggle"}  {"bool": true}  {"integer": 49}  {"double": 0.5}  {"data": "<base64>"}
//   {"array": [<value>, ...]}  {"dictionary": {"<key>": <value>, ...}}
// so a bool reads back as a bool, a one-element or empty array as an array, and data as data.
// A value that cannot be decoded reads as absent while the other keys keep theirs. A file that
// cannot be read as a whole (cut short, bytes that are not UTF-8, not an object) gives the store
// every setting that is still whole in it; before the first write replaces it, it is kept beside
// itself as "<name>.unreadable-<date and time>.<suffix>", with one log line. Should it be
// impossible to keep, nothing is written in this run.
class JsonFileUserDefaults : public UserDefaults {
public:
    explicit JsonFileUserDefaults(const QString& filePath);

    // The file the app's store lives in.
    static QString standardFilePath();

    QString filePath() const { return m_filePath; }

    QVariant object(const QString& key) const override;
    // An invalid QVariant removes the key; a value of a type the store cannot keep is refused.
    void setObject(const QString& key, const QVariant& value) override;

private:
    void load();
    // The file's text for the values held.
    QByteArray contents() const;
    bool save();
    // Copies the unreadable file aside (or, failing that, moves it); false when neither works.
    bool keepUnreadableFile();

    QString m_filePath;
    QHash<QString, QVariant> m_values;
    // What the file is known to hold; null while unknown.
    QByteArray m_onDisk;
    // The file could not be read as a whole and has not been kept yet.
    bool m_unreadable = false;
    bool m_reportedUnkept = false;
    qsizetype m_recoveredCount = 0;
};
