#include "ModelFileStructure.h"

#include "ModelFileExpectation.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The storage of the tensor types a whisper model file holds: so many elements take so many bytes.
struct TensorType {
    qint32 id;
    qint64 blockElements;
    qint64 blockBytes;
};

constexpr std::array<TensorType, 12> tensorTypes{{
    {0, 1, 4},      // f32
    {1, 1, 2},      // f16
    {2, 32, 18},    // q4_0
    {3, 32, 20},    // q4_1
    {6, 32, 22},    // q5_0
    {7, 32, 24},    // q5_1
    {8, 32, 34},    // q8_0
    {10, 256, 84},  // q2_K
    {11, 256, 110}, // q3_K
    {12, 256, 144}, // q4_K
    {13, 256, 176}, // q5_K
    {14, 256, 210}, // q6_K
}};

const TensorType* tensorType(qint32 id)
{
    const auto found = std::find_if(tensorTypes.cbegin(), tensorTypes.cend(),
                                    [id](const TensorType& type) { return type.id == id; });
    return found == tensorTypes.cend() ? nullptr : &*found;
}

// Bounds no real model comes near; beyond them the bytes are not a model's structure.
constexpr qint32 maximumLayers = 1024;
constexpr qint64 maximumMelValues = 1 << 20;
constexpr qint32 maximumTokens = 1 << 24;
constexpr qint32 maximumNameLength = 1 << 12;
constexpr qint64 maximumTensorElements = qint64(1) << 40;

// The encoder has 7 tensors and 15 a layer, the decoder 4 and 24 a layer.
qint64 announcedTensors(qint32 audioLayers, qint32 textLayers)
{
    return 7 + 15 * qint64(audioLayers) + 4 + 24 * qint64(textLayers);
}

qint32 int32At(const QByteArray& bytes, qsizetype index)
{
    return qFromLittleEndian<qint32>(bytes.constData() + index * 4);
}

} // namespace

bool ModelFileStructure::inspects() const
{
    switch (m_part) {
    case Part::melFilters:
    case Part::tokenBytes:
    case Part::tensorName:
    case Part::tensorData:
        return false;
    default:
        return true;
    }
}

void ModelFileStructure::enter(Part part, qint64 bytes)
{
    m_part = part;
    m_remaining = bytes;
    m_bytes.clear();
}

void ModelFileStructure::reject(const QString& problem)
{
    m_problem = problem;
    enter(Part::invalid, 0);
}

void ModelFileStructure::add(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && m_part != Part::end && m_part != Part::invalid) {
        const qsizetype taken = qsizetype(std::min<qint64>(m_remaining, bytes.size()));
        if (inspects())
            m_bytes.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        m_remaining -= taken;
        m_offset += taken;
        if (m_remaining > 0)
            continue;
        if (inspects())
            interpret(m_bytes);
        else
            passed();
    }
}

void ModelFileStructure::interpret(const QByteArray& bytes)
{
    switch (m_part) {
    case Part::magic:
        if (bytes != ModelFileExpectation::ggmlMagic)
            return reject(QStringLiteral("it does not begin as a ggml model file does"));
        return enter(Part::hyperparameters, 11 * 4);
    case Part::hyperparameters: {
        const qint32 audioLayers = int32At(bytes, 4);
        const qint32 textLayers = int32At(bytes, 8);
        const qint32 mels = int32At(bytes, 9);
        if (audioLayers < 0 || audioLayers > maximumLayers || textLayers < 0 || textLayers > maximumLayers
            || mels <= 0)
            return reject(QStringLiteral("its hyperparameters are not a model's"));
        m_tensorsExpected = announcedTensors(audioLayers, textLayers);
        return enter(Part::melShape, 2 * 4);
    }
    case Part::melShape: {
        const qint64 mels = int32At(bytes, 0);
        const qint64 bins = int32At(bytes, 1);
        if (mels <= 0 || bins <= 0 || mels * bins > maximumMelValues)
            return reject(QStringLiteral("its mel filters are not a model's"));
        return enter(Part::melFilters, mels * bins * 4);
    }
    case Part::vocabularySize:
        m_tokensLeft = int32At(bytes, 0);
        if (m_tokensLeft < 0 || m_tokensLeft > maximumTokens)
            return reject(QStringLiteral("its vocabulary is not a model's"));
        return nextToken();
    case Part::tokenLength: {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData());
        if (length == 0)
            return nextToken();
        return enter(Part::tokenBytes, length);
    }
    case Part::tensorHeader:
        m_dimensions = int32At(bytes, 0);
        m_nameLength = int32At(bytes, 1);
        m_type = int32At(bytes, 2);
        if (m_dimensions < 1 || m_dimensions > 4 || m_nameLength < 1 || m_nameLength > maximumNameLength
            || !tensorType(m_type))
            return reject(QStringLiteral("tensor %1 of %2 is not a model's tensor").arg(m_tensors + 1).arg(m_tensorsExpected));
        return enter(Part::tensorShape, qint64(m_dimensions) * 4);
    case Part::tensorShape: {
        const TensorType* type = tensorType(m_type);
        qint64 elements = 1;
        bool fits = true;
        for (qint32 i = 0; i < m_dimensions && fits; ++i) {
            const qint64 extent = int32At(bytes, i);
            fits = extent > 0 && extent <= maximumTensorElements && elements <= maximumTensorElements / extent;
            if (fits)
                elements *= extent;
        }
        // Blocks run along the innermost dimension.
        if (!fits || int32At(bytes, 0) % type->blockElements != 0)
            return reject(QStringLiteral("tensor %1 of %2 is not a model's tensor").arg(m_tensors + 1).arg(m_tensorsExpected));
        // The name comes first, then the data.
        m_dataBytes = elements / type->blockElements * type->blockBytes;
        return enter(Part::tensorName, m_nameLength);
    }
    default:
        return;
    }
}

void ModelFileStructure::passed()
{
    switch (m_part) {
    case Part::melFilters:
        return enter(Part::vocabularySize, 4);
    case Part::tokenBytes:
        return nextToken();
    case Part::tensorName:
        if (m_dataBytes == 0)
            return nextTensor();
        return enter(Part::tensorData, m_dataBytes);
    case Part::tensorData:
        return nextTensor();
    default:
        return;
    }
}

void ModelFileStructure::nextToken()
{
    if (m_tokensLeft == 0) {
        m_tensors = 0;
        if (m_tensorsExpected == 0)
            return enter(Part::end, 0);
        return enter(Part::tensorHeader, 3 * 4);
    }
    --m_tokensLeft;
    enter(Part::tokenLength, 4);
}

void ModelFileStructure::nextTensor()
{
    ++m_tensors;
    if (m_tensors == m_tensorsExpected)
        return enter(Part::end, 0);
    enter(Part::tensorHeader, 3 * 4);
}

ModelFileStructure::Result ModelFileStructure::result() const
{
    switch (m_part) {
    case Part::end:
        return {Verdict::whole, {}, m_offset};
    case Part::invalid:
        return {Verdict::notAModel, m_problem};
    case Part::magic:
        if (m_bytes.isEmpty())
            return {Verdict::endsEarly, QStringLiteral("it is empty")};
        [[fallthrough]];
    case Part::hyperparameters:
        return {Verdict::endsEarly, QStringLiteral("it ends inside its header")};
    case Part::melShape:
    case Part::melFilters:
        return {Verdict::endsEarly, QStringLiteral("it ends inside its mel filters")};
    case Part::vocabularySize:
    case Part::tokenLength:
    case Part::tokenBytes:
        return {Verdict::endsEarly, QStringLiteral("it ends inside its vocabulary")};
    case Part::tensorHeader:
        if (m_bytes.isEmpty()) {
            return {Verdict::endsEarly,
                    QStringLiteral("it ends after %1 of its %2 tensors").arg(m_tensors).arg(m_tensorsExpected)};
        }
        [[fallthrough]];
    case Part::tensorShape:
    case Part::tensorName:
    case Part::tensorData:
        return {Verdict::endsEarly,
                QStringLiteral("it ends inside tensor %1 of %2").arg(m_tensors + 1).arg(m_tensorsExpected)};
    }
    Q_UNREACHABLE();
    return {};
}

ModelFileStructure::Result ModelFileStructure::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Verdict::endsEarly, QStringLiteral("it cannot be read: %1").arg(file.errorString())};
    const qint64 size = file.size();
    ModelFileStructure structure;
    while (structure.m_part != Part::end && structure.m_part != Part::invalid) {
        if (structure.inspects()) {
            const qint64 wanted = structure.m_remaining;
            const QByteArray bytes = file.read(wanted);
            structure.add(bytes);
            if (bytes.size() < wanted)
                break;
            continue;
        }
        // Passed over without reading: the data is where the structure says, if the file reaches it.
        if (size - file.pos() < structure.m_remaining || !file.seek(file.pos() + structure.m_remaining))
            break;
        structure.m_offset += structure.m_remaining;
        structure.m_remaining = 0;
        structure.passed();
    }
    return structure.result();
}
