#pragma once

#include "analysis/QMAnalysisOutputInterpretation.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The kind of program table, which fixes the columns read and their keys.
enum QMTableType : qint32
{
    QMGenericTable = 0,
    QMRestrictionSiteTable = 1,
    QMMeltingTemperatureTable = 2,
    QMTandemRepeatsTable = 3,
    QMPatternSearchTable = 4,
    QMBLASTTable = 5,
};

// One record per data line, in the order of the lines; positions are 1-based.
using QMTable = QList<QVariantMap>;

// Reads the tabular output of EMBOSS report programs and of "blastall -m 9" into records
// keyed by the result windows' vocabulary ("start", "end", "enzymeName", ...). A column
// that is missing, or (all types but BLAST) holds exactly ".", gives no key.
//
// EMBOSS releases add and reorder report columns, so the typed tables find each column by
// its header word when the header names any of them, and by its fixed position otherwise.
class QMTableOutputInterpreter : public QMAnalysisOutputInterpretation
{
public:
    explicit QMTableOutputInterpreter(QMTableType tableType = QMGenericTable);

    static QMetaType objectClass() { return QMetaType::fromType<QMTable>(); }
    static std::shared_ptr<QMTableOutputInterpreter> interpreter();
    static std::shared_ptr<QMTableOutputInterpreter> interpreterForRestrictionSiteTable();
    static std::shared_ptr<QMTableOutputInterpreter> interpreterForMeltingTemperatureTable();
    static std::shared_ptr<QMTableOutputInterpreter> interpreterForTandemRepeatsTable();
    static std::shared_ptr<QMTableOutputInterpreter> interpreterForPatternSearchTable();
    static std::shared_ptr<QMTableOutputInterpreter> interpreterForBLASTTable();

    QMTableType tableType() const { return m_tableType; }
    // The first line that is neither empty nor a comment is the header.
    bool headerRow() const { return m_headerRow; }
    // Fields are separated by single tabs instead of runs of blanks.
    bool tabSeparator() const { return m_tabSeparator; }

    // Always a QMTable, possibly empty.
    QVariant objectFromData(const QByteArray &data) const override;
    QMTable tableFromData(const QByteArray &data) const;

    // The text's leading decimal number, read in the C locale whatever the user's locale:
    // leading white space skipped, an optional sign, digits (and for floats a fraction and
    // an exponent); 0 when the text does not begin with one. Integers are clamped to 32 bits.
    static qint32 integerValue(const QString &text);
    static float floatValue(const QString &text);

private:
    QStringList fieldsOfLine(const QString &line) const;

    QMTableType m_tableType;
    bool m_headerRow;
    bool m_tabSeparator;
};
