// The model catalog: lookups, the default model, file names and addresses, size texts in any locale,
// and the ordering and raw values of its enumerations.
#include "Models/ModelCatalog.h"
#include "Models/ModelFileExpectation.h"
#include "TestMain.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <clocale>

class TestModelCatalog : public QObject {
    Q_OBJECT

private slots:
    void catalogHasItsShape()
    {
        const QList<WhisperModelInfo>& all = ModelCatalog::allModels();
        QCOMPARE(all.size(), 28);
        QCOMPARE(all.first().id, QStringLiteral("tiny"));
        QCOMPARE(all.last().id, QStringLiteral("large-v3-turbo-q8_0"));
        QCOMPARE(ModelCatalog::fullModels().size(), 7);
        QCOMPARE(ModelCatalog::fullModels() + ModelCatalog::quantizedModels(), all);

        QSet<QString> ids;
        const QRegularExpression safeName(QStringLiteral("^ggml-[A-Za-z0-9._-]+\\.bin$"));
        for (const WhisperModelInfo& info : all) {
            ids.insert(info.id);
            QCOMPARE(info.fileName, QStringLiteral("ggml-") + info.id + QStringLiteral(".bin"));
            QVERIFY2(safeName.match(info.fileName).hasMatch(), qPrintable(info.fileName));
            QVERIFY(!info.fileName.contains(QStringLiteral("..")));
            const bool isFull = ModelCatalog::fullModels().contains(info);
            QCOMPARE(info.category, isFull ? ModelCategory::full : ModelCategory::quantized);
            QCOMPARE(info.quantization == QuantizationType::none, isFull);
            QVERIFY(info.accuracyStars >= 1 && info.accuracyStars <= 5);
            QVERIFY(info.speedStars >= 1 && info.speedStars <= 5);
        }
        QCOMPARE(ids.size(), all.size());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<int>("fileSizeMB");
        QTest::addColumn<bool>("englishOnly");
        QTest::addColumn<QString>("badge");

        QTest::newRow("first") << "tiny" << true << "Tiny" << 77 << false << "";
        QTest::newRow("default") << "small-q8_0" << true << "Small Q8" << 252 << false << "Recommended";
        QTest::newRow("best") << "large-v3-turbo" << true << "Large V3 Turbo" << 1620 << false << "Best Quality";
        QTest::newRow("fastest") << "tiny-q5_1" << true << "Tiny Q5" << 31 << false << "Fastest";
        QTest::newRow("no badge") << "tiny-q8_0" << true << "Tiny Q8" << 42 << false << "";
        QTest::newRow("english only") << "medium.en-q5_0" << true << "Medium EN Q5" << 514 << true << "";
        QTest::newRow("only q5 of large-v3") << "large-v3-q5_0" << true << "Large V3 Q5" << 1080 << false << "";
        QTest::newRow("last") << "large-v3-turbo-q8_0" << true << "Large V3 Turbo Q8" << 874 << false << "";
        QTest::newRow("other letter case") << "Small-Q8_0" << false << "" << 0 << false << "";
        QTest::newRow("listed form, not listed") << "large-v3-q8_0" << false << "" << 0 << false << "";
        QTest::newRow("file name") << "ggml-base.bin" << false << "" << 0 << false << "";
        QTest::newRow("blank around") << " base" << false << "" << 0 << false << "";
        QTest::newRow("path") << "../base" << false << "" << 0 << false << "";
        QTest::newRow("empty") << "" << false << "" << 0 << false << "";
    }

    void lookups()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        const std::optional<WhisperModelInfo> info = ModelCatalog::model(id);
        QCOMPARE(info.has_value(), found);
        if (!found)
            return;
        QFETCH(QString, displayName);
        QFETCH(int, fileSizeMB);
        QFETCH(bool, englishOnly);
        QFETCH(QString, badge);
        QCOMPARE(info->id, id);
        QCOMPARE(info->displayName, displayName);
        QCOMPARE(info->fileSizeMB, fileSizeMB);
        QCOMPARE(info->englishOnly, englishOnly);
        QCOMPARE(info->badgeText().value_or(QString()), badge);
        QCOMPARE(info->badgeText().has_value(), !badge.isEmpty());
    }

    void defaultModelIsTheRecommendedOne()
    {
        QCOMPARE(ModelCatalog::defaultModel().id, QStringLiteral("small-q8_0"));
        QCOMPARE(&ModelCatalog::defaultModel(), &ModelCatalog::defaultModel());
    }

    void downloadAddressAppendsTheFileName()
    {
        const QUrl base(QStringLiteral("http://127.0.0.1:8080/ggerganov/whisper.cpp/resolve/main/"));
        const WhisperModelInfo info = *ModelCatalog::model(QStringLiteral("small.en-q8_0"));
        QCOMPARE(info.downloadURL(base),
                 QUrl(QStringLiteral("http://127.0.0.1:8080/ggerganov/whisper.cpp/resolve/main/ggml-small.en-q8_0.bin")));

        // The build's repository forms a valid address with every file name.
        QVERIFY(ModelCatalog::baseAddress().toString().endsWith(QStringLiteral("whisper.cpp/resolve/main/")));
        for (const WhisperModelInfo& model : ModelCatalog::allModels()) {
            const QUrl url = model.downloadURL();
            QVERIFY2(url.isValid(), qPrintable(url.errorString()));
            QCOMPARE(url.fileName(), model.fileName);
            QCOMPARE(url.toString(), ModelCatalog::baseAddress().toString() + model.fileName);
        }
    }

    void sizeTextIsTheSameInEveryLocale_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 874 << "874 MB";
        QTest::newRow("just below a gigabyte") << 1023 << "1023 MB";
        QTest::newRow("a gigabyte") << 1024 << "1.0 GB";
        QTest::newRow("rounds up") << 1080 << "1.1 GB";
        QTest::newRow("half") << 1530 << "1.5 GB";
        QTest::newRow("rounds down") << 3090 << "3.0 GB";
        QTest::newRow("exact tie goes to even, as printf") << 1280 << "1.2 GB";
        QTest::newRow("thousands get no separator") << 10240 << "10.0 GB";
    }

    void sizeTextIsTheSameInEveryLocale()
    {
        QFETCH(int, megabytes);
        QFETCH(QString, text);
        WhisperModelInfo info;
        info.fileSizeMB = megabytes;
        QCOMPARE(info.fileSizeFormatted(), text);

        // A German desktop: Qt's default locale, and the C library's one where the machine has it.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const bool cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        const QString german = info.fileSizeFormatted();
        if (cLocale)
            std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(saved);
        QCOMPARE(german, text);
    }

    void catalogRowsGiveTheirSizeTexts()
    {
        const QHash<QString, QString> expected{{"medium", "1.5 GB"},        {"large-v2", "3.0 GB"},
                                               {"large-v3", "3.0 GB"},      {"large-v3-turbo", "1.6 GB"},
                                               {"large-v2-q5_0", "1.1 GB"}, {"large-v2-q8_0", "1.6 GB"},
                                               {"base", "148 MB"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(ModelCatalog::model(it.key())->fileSizeFormatted(), it.value());
    }

    void sizesAreOrdered()
    {
        QVERIFY(ModelSize::largeV2 < ModelSize::largeV3Turbo);
        QVERIFY(!(ModelSize::largeV3Turbo < ModelSize::tiny));
        auto sizes = allModelSizes;
        std::reverse(sizes.begin(), sizes.end());
        std::sort(sizes.begin(), sizes.end());
        QVERIFY(sizes == allModelSizes);
        QCOMPARE(displayName(ModelSize::largeV3Turbo), QStringLiteral("Large V3 Turbo"));
    }

    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("isSize");
        QTest::addColumn<bool>("isCategory");
        QTest::addColumn<bool>("isQuantization");
        QTest::newRow("size") << "large-v3-turbo" << true << false << false;
        QTest::newRow("size, display name") << "Large V3 Turbo" << false << false << false;
        QTest::newRow("size, case name") << "largeV2" << false << false << false;
        QTest::newRow("category") << "Full" << false << true << false;
        QTest::newRow("category, lower case") << "full" << false << false << false;
        QTest::newRow("category, display name") << "Quantized (Smaller)" << false << false << false;
        QTest::newRow("quantization") << "q5_1" << false << false << true;
        QTest::newRow("quantization, upper case") << "Q8_0" << false << false << false;
        QTest::newRow("none") << "none" << false << false << true;
        QTest::newRow("empty") << "" << false << false << false;
    }

    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, isSize);
        QFETCH(bool, isCategory);
        QFETCH(bool, isQuantization);
        QCOMPARE(modelSizeFromRawValue(raw).has_value(), isSize);
        QCOMPARE(modelCategoryFromRawValue(raw).has_value(), isCategory);
        QCOMPARE(quantizationTypeFromRawValue(raw).has_value(), isQuantization);
        if (isSize)
            QCOMPARE(rawValue(*modelSizeFromRawValue(raw)), raw);
        if (isCategory)
            QCOMPARE(rawValue(*modelCategoryFromRawValue(raw)), raw);
        if (isQuantization)
            QCOMPARE(rawValue(*quantizationTypeFromRawValue(raw)), raw);
    }

    // The published files, with the sizes whisper.cpp's models/README.md gives for them (MiB, rounded):
    // each must pass the catalog's size check, and a cut of it or a web page must not.
    void publishedFilesPassTheirOwnChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("publishedBytes");
        QTest::addColumn<QByteArray>("sha1");
        constexpr qint64 MiB = 1024 * 1024;
        QTest::newRow("tiny") << "tiny" << 75 * MiB << QByteArray("bd577a113a864445d4c299885e0cb97d4ba92b5f");
        QTest::newRow("base") << "base" << 142 * MiB << QByteArray("465707469ff3a37a2b9b8d8f89f2f99de7299dac");
        QTest::newRow("small") << "small" << 466 * MiB << QByteArray("55356645c2b361a969dfd0ef2c5a50d530afd8d5");
        QTest::newRow("medium") << "medium" << qint64(1.5 * 1024) * MiB
                                << QByteArray("fd9727b6e1217c2f614f9b698455c4ffd82463b4");
        QTest::newRow("large-v2") << "large-v2" << qint64(2.9 * 1024) * MiB
                                  << QByteArray("0f4c8e34f21cf1a914c59d8b3ce882345ad349d6");
        QTest::newRow("large-v2-q5_0") << "large-v2-q5_0" << qint64(1.1 * 1024) * MiB
                                       << QByteArray("00e39f2196344e901b3a2bd5814807a769bd1630");
        QTest::newRow("large-v3") << "large-v3" << qint64(2.9 * 1024) * MiB
                                  << QByteArray("ad82bf6a9043ceed055076d0fd39f5f186ff8062");
        QTest::newRow("large-v3-q5_0") << "large-v3-q5_0" << qint64(1.1 * 1024) * MiB
                                       << QByteArray("e6e2ed78495d403bef4b7cff42ef4aaadcfea8de");
        QTest::newRow("large-v3-turbo") << "large-v3-turbo" << qint64(1.5 * 1024) * MiB
                                        << QByteArray("4af2b29d7ec73d781377bfd1758ca957a807e941");
        QTest::newRow("large-v3-turbo-q5_0") << "large-v3-turbo-q5_0" << 547 * MiB
                                             << QByteArray("e050f7970618a659205450ad97eb95a18d69c9ee");
        // Quantized files whisper.cpp gives no checksum for, by their repository sizes.
        QTest::newRow("tiny-q5_1") << "tiny-q5_1" << qint64(32'152'673) << QByteArray();
        QTest::newRow("small-q8_0") << "small-q8_0" << qint64(264'464'607) << QByteArray();
    }

    void publishedFilesPassTheirOwnChecks()
    {
        QFETCH(QString, id);
        QFETCH(qint64, publishedBytes);
        QFETCH(QByteArray, sha1);
        const ModelFileExpectation expected = ModelFileExpectation::of(*ModelCatalog::model(id));
        QVERIFY2(expected.minimumBytes <= publishedBytes && publishedBytes <= expected.maximumBytes,
                 qPrintable(QStringLiteral("%1 to %2").arg(expected.minimumBytes).arg(expected.maximumBytes)));
        QVERIFY(expected.minimumBytes > publishedBytes * 3 / 4);
        QCOMPARE(expected.sha1, sha1);
        QCOMPARE(ModelCatalog::publishedSha1(id).value_or(QByteArray()), sha1);
    }

    void checksumsAreKnownOnlyForPublishedFiles()
    {
        int published = 0;
        for (const WhisperModelInfo& info : ModelCatalog::allModels()) {
            if (const auto sha1 = ModelCatalog::publishedSha1(info.id)) {
                ++published;
                QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(QString::fromLatin1(*sha1)).hasMatch(),
                         qPrintable(info.id));
            }
        }
        QCOMPARE(published, 10);
        QVERIFY(!ModelCatalog::publishedSha1(QStringLiteral("tiny.en")));
        QCOMPARE(ModelFileExpectation::ggmlMagic, QByteArray::fromHex("6c6d6767"));
    }

    void entriesCompareByEveryField()
    {
        const WhisperModelInfo base = *ModelCatalog::model(QStringLiteral("base"));
        WhisperModelInfo changed = base;
        QCOMPARE(changed, base);
        QCOMPARE(qHash(changed), qHash(base));
        changed.ramUsageMB += 1;
        QVERIFY(changed != base);
        changed = base;
        changed.englishOnly = true;
        QVERIFY(changed != base);
        QVERIFY(*ModelCatalog::model(QStringLiteral("tiny-q5_1")) != *ModelCatalog::model(QStringLiteral("tiny.en-q5_1")));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestModelCatalog)
#include "tst_modelcatalog.moc"
