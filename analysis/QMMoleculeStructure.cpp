/*
 * Builds the shared structure text from raw bytes, decoding them once, in the constructor.
 */
#include "analysis/QMMoleculeStructure.h"

QMMoleculeStructure::QMMoleculeStructure(const QByteArray &data)
    : m_contents(QString::fromLatin1(data))
{
}

QMMoleculeStructurePtr QMMoleculeStructure::moleculeStructureWithData(const QByteArray &data)
{
    return std::make_shared<QMMoleculeStructure>(data);
}
