#include "ModelFileExpectation.h"

#include "ModelCatalog.h"

const QByteArray ModelFileExpectation::ggmlMagic = QByteArrayLiteral("lmgg");

ModelFileExpectation ModelFileExpectation::of(const WhisperModelInfo& info)
{
    const qint64 listedBytes = qint64(info.fileSizeMB) * 1'000'000;
    ModelFileExpectation expectation;
    expectation.minimumBytes = listedBytes * 9 / 10;
    expectation.maximumBytes = qint64(info.fileSizeMB) * 1024 * 1024 * 5 / 4;
    expectation.sha1 = ModelCatalog::publishedSha1(info.id).value_or(QByteArray());
    return expectation;
}
