#pragma once

#include "Platform/UserDefaults.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

// The user-defaults store kept as a small JSON file, by default "Parlova/settings.json" in the
// user's configuration folder. The whole file is read once at creation and replaced atomically
// at every write that changes it, so each write is on disk before setObject() returns.
//
// Every value is stored with its type, as a one-member object named after the type:
//   {"string": "Toggle"}  {"bool": true}  {"integer": 49}  {"double": 0.5}  {"data": "<base64>"}
//   {"array": [<value>, ...]}  {"dictionary": {"<key>": <value>, ...}}
// so a bool reads back as a bool, a one-element or empty array as an array, and data as data.
// A plain string, Boolean or number, as written by hand, reads as that type and is written back
// in the typed form. Any other member reads as absent, is written back as it stands, and the file
// is kept before the app's own value first replaces it.
//
// A file that cannot be read as a whole (cut short, bytes that are not UTF-8, not an object)
// gives the store every setting that is still whole in it, and a data value whose text is damaged
// gives what can still be read of it. Before the first write replaces such a file, it is kept
// beside itself as "<name>.unreadable-<date and time>.<suffix>", with one log line. Should it be
// impossible to keep, nothing is written in this run.
//
// A write that cannot be completed (a full disk) leaves the file as it was; the values stay held
// and go into the next write that succeeds. The first such failure of a run is logged and
// reported to the save-failure handler. At creation, the copies that writes killed midway left
// beside the file ("<name>.XXXXXX") are removed, unless a running process holds one open.
class JsonFileUserDefaults : public UserDefaults {
public:
    explicit JsonFileUserDefaults(const QString& filePath);

    // The file the app's store lives in.
    static QString standardFilePath();

    QString filePath() const { return m_filePath; }

    QVariant object(const QString& key) const override;
    // An invalid QVariant removes the key; a value of a type the store cannot keep is refused.
    void setObject(const QString& key, const QVariant& value) override;
    // Keeps the file as it is now beside itself before the next write replaces it.
    void keepAside(const QString& key) override;

private:
    void removeLeftoverCopies();
    void load();
    // Takes one member of the file.
    void take(const QString& key, const QJsonValue& json);
    // The file's text for the values held.
    QByteArray contents() const;
    // False with the reason when the file could not be replaced.
    bool save(QString* reason);
    void reportFailedSave(const QString& reason);
    // Copies the unreadable file aside (or, when it cannot be read, moves it); false with the
    // reason when neither works.
    bool keepUnreadableFile(QString* reason);

    QString m_filePath;
    QHash<QString, QVariant> m_values;
    // The members the store could not read, as the file holds them.
    QJsonObject m_uninterpreted;
    // Keys whose stored value was not read whole, for the file's next copy; and those kept so.
    QStringList m_unreadKeys;
    QStringList m_keptKeys;
    // What the file is known to hold; null while unknown.
    QByteArray m_onDisk;
    // The file could not be read as a whole and has not been kept yet.
    bool m_unreadable = false;
    bool m_reportedFailedSave = false;
    qsizetype m_recoveredCount = 0;
};
