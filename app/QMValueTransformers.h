#pragma once

#include <QString>

// The names under which the interface files' bindings find the application's value
// transformers. The misspelt "Trasnformer" names are kept: interface files rely on them.
inline const QString QMFontNameToDisplayNameTransformerName =
    QStringLiteral("QMFontNameToDisplayNameTransformer");
inline const QString QMRangeToDescriptionStringTransformerName =
    QStringLiteral("QMRangeToDescriptionStringTransformer");
inline const QString QMArrayToObjectCountTransformerName =
    QStringLiteral("QMArrayToObjectCountTransformer");
inline const QString QMArrayToCommaSeparatedStringTransformerName =
    QStringLiteral("QMArrayToCommaSeparatedStringTrasnformer");
inline const QString QMArrayToNewlineSeparatedStringTransformerName =
    QStringLiteral("QMArrayToNewlineSeparatedStringTrasnformer");
inline const QString QMMoleculeTypeToLongStringTransformerName =
    QStringLiteral("QMMoleculeTypeToLongStringTransformer");
inline const QString QMMoleculeTypeToShortStringTransformerName =
    QStringLiteral("QMMoleculeTypeToShortStringTransformer");
inline const QString QMBooleanToColorTransformerName =
    QStringLiteral("QMBooleanToColorTransformer");

// Registers the eight transformers under their names, once; later calls do nothing.
class QMValueTransformers
{
public:
    static void registerValueTransformers();
};
