#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QMMoleculeStructure;
using QMMoleculeStructurePtr = std::shared_ptr<QMMoleculeStructure>;

// The text of a molecular-structure file, decoded as ISO Latin 1 so that every byte
// sequence decodes and each byte stays one character. The viewer interprets it.
class QMMoleculeStructure
{
public:
    explicit QMMoleculeStructure(const QByteArray &data);
    static QMMoleculeStructurePtr moleculeStructureWithData(const QByteArray &data);

    const QString &contents() const { return m_contents; }

private:
    QString m_contents;
};
