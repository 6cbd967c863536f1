// The walk over a model file's structure: whole files with and without bytes after the last tensor,
// files that end in each of their parts, and bytes that are not a model, the same whether the bytes
// arrive in pieces or lie in a file.
#include "Models/ModelFileStructure.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// A model of one encoder and one decoder layer (50 tensors) with a small vocabulary, and where
// each of its parts begins.
struct SmallModel {
    QByteArray bytes;
    qsizetype melFilters = 0;
    qsizetype vocabulary = 0;
    qsizetype secondToken = 0;
    qsizetype firstTensor = 0;
    qsizetype lastTensor = 0;
    qsizetype lastTensorData = 0;
    QList<qsizetype> tensorStarts;

    void int32(qint32 value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    }

    void tensor(const QByteArray& name, qint32 type, QList<qint32> shape, qsizetype dataBytes)
    {
        tensorStarts.append(bytes.size());
        int32(qint32(shape.size()));
        int32(qint32(name.size()));
        int32(type);
        for (qint32 extent : shape)
            int32(extent);
        bytes.append(name);
        lastTensorData = bytes.size();
        bytes.append(QByteArray(dataBytes, '\x11'));
    }

    SmallModel()
    {
        bytes.append("lmgg");
        for (qint32 value : {51864, 1500, 32, 1, 1, 448, 32, 1, 1, 80, 1})
            int32(value);
        melFilters = bytes.size();
        int32(80);
        int32(201);
        bytes.append(QByteArray(80 * 201 * 4, '\0'));
        vocabulary = bytes.size();
        int32(3);
        int32(1);
        bytes.append("a");
        secondToken = bytes.size();
        int32(0); // an empty token, as multilingual vocabularies have
        int32(2);
        bytes.append("bc");
        firstTensor = bytes.size();
        // The kinds of storage the catalog's files use, in turn.
        for (int i = 0; i < 49; ++i) {
            const QByteArray name = "tensor." + QByteArray::number(i);
            switch (i % 5) {
            case 0: tensor(name, 0, {32}, 32 * 4); break;              // f32
            case 1: tensor(name, 1, {32, 3}, 32 * 3 * 2); break;        // f16
            case 2: tensor(name, 8, {64, 2}, 2 * 2 * 34); break;        // q8_0
            case 3: tensor(name, 7, {32, 2, 2}, 4 * 24); break;         // q5_1
            case 4: tensor(name, 6, {96}, 3 * 22); break;               // q5_0
            }
        }
        lastTensor = bytes.size();
        tensor("decoder.blocks.0.mlp.2.bias", 0, {32}, 32 * 4);
    }
};

ModelFileStructure::Result fedInPieces(const QByteArray& bytes, qsizetype piece)
{
    ModelFileStructure structure;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        structure.add(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
    return structure.result();
}

} // namespace

Q_DECLARE_METATYPE(ModelFileStructure::Verdict)

class TestModelFileStructure : public QObject {
    Q_OBJECT

private slots:
    void walksTheStructure_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ModelFileStructure::Verdict>("verdict");
        QTest::addColumn<QString>("problem");
        using V = ModelFileStructure::Verdict;
        const SmallModel model;
        const QByteArray& whole = model.bytes;

        QTest::newRow("whole") << whole << V::whole << QString();
        QTest::newRow("bytes after the last tensor")
            << whole + QByteArray(300, '\x7f') << V::whole << QString();
        QTest::newRow("200 bytes short") << whole.left(whole.size() - 200) << V::endsEarly
                                         << "it ends inside tensor 49 of 50";
        QTest::newRow("one byte short") << whole.chopped(1) << V::endsEarly << "it ends inside tensor 50 of 50";
        QTest::newRow("cut inside the last tensor's header")
            << whole.left(model.lastTensor + 13) << V::endsEarly << "it ends inside tensor 50 of 50";
        QTest::newRow("cut before the last tensor")
            << whole.left(model.lastTensor) << V::endsEarly << "it ends after 49 of its 50 tensors";
        QTest::newRow("cut at the first tensor")
            << whole.left(model.firstTensor) << V::endsEarly << "it ends after 0 of its 50 tensors";
        QTest::newRow("cut inside the vocabulary")
            << whole.left(model.secondToken + 2) << V::endsEarly << "it ends inside its vocabulary";
        QTest::newRow("cut inside the mel filters")
            << whole.left(model.melFilters + 100) << V::endsEarly << "it ends inside its mel filters";
        QTest::newRow("cut inside the header") << whole.left(20) << V::endsEarly << "it ends inside its header";
        QTest::newRow("empty") << QByteArray() << V::endsEarly << "it is empty";

        QTest::newRow("a web page") << QByteArray("<!DOCTYPE html><html><body>Sign in</body></html>\n")
                                    << V::notAModel << "it does not begin as a ggml model file does";
        QTest::newRow("the magic, then filler")
            << QByteArray(4096, 'm').replace(0, 4, "lmgg") << V::notAModel << "its hyperparameters are not a model's";
        QByteArray badType = whole;
        badType[model.lastTensor + 8] = 5; // a storage type whisper.cpp no longer has
        QTest::newRow("unknown tensor type") << badType << V::notAModel << "tensor 50 of 50 is not a model's tensor";
        QByteArray ragged = whole;
        ragged[model.tensorStarts.at(2) + 12] = 40; // q8_0 blocks of 32 along 40 elements
        QTest::newRow("blocks that do not fit the row")
            << ragged << V::notAModel << "tensor 3 of 50 is not a model's tensor";
    }

    void walksTheStructure()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ModelFileStructure::Verdict, verdict);
        QFETCH(QString, problem);

        for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), qMax<qsizetype>(bytes.size(), 1)}) {
            const ModelFileStructure::Result result = fedInPieces(bytes, piece);
            QCOMPARE(result.verdict, verdict);
            QCOMPARE(result.problem, problem);
            // A whole file's structure ends where its last tensor does.
            if (verdict == ModelFileStructure::Verdict::whole)
                QCOMPARE(result.length, qint64(SmallModel().bytes.size()));
        }

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("ggml-model.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ModelFileStructure::Result result = ModelFileStructure::ofFile(file.fileName());
        QCOMPARE(result.verdict, verdict);
        QCOMPARE(result.problem, problem);
        if (verdict == ModelFileStructure::Verdict::whole)
            QCOMPARE(result.length, qint64(SmallModel().bytes.size()));
    }

    void missingFileIsNotWhole()
    {
        const ModelFileStructure::Result result = ModelFileStructure::ofFile(QStringLiteral("/nonexistent/ggml-tiny.bin"));
        QCOMPARE(result.verdict, ModelFileStructure::Verdict::endsEarly);
        QVERIFY(result.problem.startsWith(QStringLiteral("it cannot be read: ")));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestModelFileStructure)
#include "tst_modelfilestructure.moc"
