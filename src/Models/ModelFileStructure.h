#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Walks the structure of a ggml whisper model file: the magic and the hyperparameters, the mel
// filters, the vocabulary, and the tensor records (each one's header and data) up to the number of
// tensors that the hyperparameters announce. The tensor data is passed over, never examined.
//
// whisper.cpp reads the last tensor without checking that all of it is there, so a file cut inside
// its last tensor loads and runs on weights that are partly missing: only a file that holds every
// announced tensor is whole. Bytes after the last tensor are no fault.
//
// Fed piece by piece as a download arrives, or walked over a file on disk.
class ModelFileStructure {
public:
    enum class Verdict {
        whole,     // every announced part is there
        endsEarly, // the bytes stop before the last announced tensor is complete
        notAModel, // the bytes are not a whisper model's structure
    };
    struct Result {
        Verdict verdict = Verdict::endsEarly;
        // Where the file ends or what in it does not fit: "it ends inside tensor 167 of 167".
        QString problem;
        // Of a whole file: the bytes up to the end of its last tensor.
        qint64 length = 0;
        bool isWhole() const { return verdict == Verdict::whole; }
    };

    // The next bytes of the file, in order.
    void add(QByteArrayView bytes);
    // What the bytes added so far are, taken as the whole file.
    Result result() const;

    // The file at path; one that cannot be read ends early at its start.
    static Result ofFile(const QString& path);

private:
    enum class Part {
        magic,
        hyperparameters,
        melShape,
        melFilters,
        vocabularySize,
        tokenLength,
        tokenBytes,
        tensorHeader,
        tensorShape,
        tensorName,
        tensorData,
        end,
        invalid,
    };

    // Parts whose bytes are read; the others are only counted.
    bool inspects() const;
    void enter(Part part, qint64 bytes);
    // The bytes of an inspected part, all of it.
    void interpret(const QByteArray& bytes);
    // An uninspected part has been passed over.
    void passed();
    void nextToken();
    void nextTensor();
    void reject(const QString& problem);

    Part m_part = Part::magic;
    qint64 m_remaining = 4; // bytes of the current part still to come
    qint64 m_offset = 0;    // bytes walked
    QByteArray m_bytes;     // of an inspected part, so far
    qint32 m_tokensLeft = 0;
    qint64 m_tensorsExpected = 0;
    qint64 m_tensors = 0; // complete tensor records
    qint32 m_dimensions = 0;
    qint32 m_nameLength = 0;
    qint32 m_type = 0;
    qint64 m_dataBytes = 0; // of the tensor whose header was read last
    QString m_problem;
};
