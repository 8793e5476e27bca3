#pragma once

#include "model/QMFeature.h"
#include "model/QMMoleculeType.h"
#include "model/QMSequenceFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class QMSequence;

// Reader and writer of one entry of the EMBL flat-file format, which also reads Swiss-Prot
// entries ("embl" and "swissprot" share both directions). The sequence record calls it from
// parseEBIData, writeEBIDataTo and wouldGetLossyOutputWithFormat.
//
// Texts are Latin-1. Continuation lines of free-text fields and of qualifier values lose
// their leading blanks and are joined with one blank (the databases wrap at word
// boundaries); location texts and /translation values are joined without separator.
//
// Writing gives back the lines the record was read from where they still say what the
// record holds: lines of codes the record has no field for (references, cross-references,
// "XX", "CO" and any other) verbatim in their place, a field's own lines while the field is
// unchanged, a feature's lines while the feature is. Changed fields are written in their
// place, free text wrapped at word boundaries to 80 columns, so what is written reads back
// unchanged.
//
// The reader takes every ID line form: the current EMBL one ("X1; SV 1; linear; genomic DNA;
// STD; HUM; 70 BP."), the older EMBL and Swiss-Prot ones ("HSFOS standard; RNA; HUM; 1859
// BP.", "CYC_HUMAN STANDARD; PRT; 104 AA.") and the current UniProt one ("CYC_HUMAN
// Reviewed; 105 AA."). The writer writes the current EMBL form, or for proteins the current
// UniProt form with Swiss-Prot residue lines (no counts). Old Swiss-Prot feature columns
// ("CHAIN 1 196 description", with "<", ">" and "?" positions) and UniProt's "?..31" are read
// as locations, the description becoming a note; a feature read so is given back in its
// columns while unchanged, and otherwise written in the current layout, which reads back
// with the same location. An "SQ" line read is given back while its length, base counts and
// check sum are those of the residues.
class QMEBIFlatFile
{
public:
    // The fields of one entry as read, for the record to take over.
    struct Entry : QMSequenceFields
    {
        // The lines below again (the same bytes, not a copy) when they hold "FT" lines, for
        // decodeFeatureTable; null without them.
        QByteArray featureTable;
        // On entry, a buffer whose capacity the reader may reuse; its bytes are discarded.
        QByteArray residues;
        // Every line of the entry but its residue lines and "//", as it stands, each ended by
        // one line feed: the writer gives back from it what no field holds, in its place,
        // and the lines of fields that still hold what they were read with.
        QByteArray lines;
    };

    // Reads the first entry of the data up to its "//" line. False only for data shorter
    // than 6 bytes; malformed lines never fail the reader.
    static bool parse(QByteArrayView data, Entry &entry);
    // As parse, but the residues are written in place from residuesStart on, a place in the
    // same buffer no later than begin, and entry.residues is left empty: what every other
    // field holds is copied out before residues overwrite it. Answers where the residues
    // end (residuesStart for none); none, rewriting nothing, when parse would fail. The bytes
    // from residuesStart to end are rewritten.
    static char *parseInPlace(char *begin, char *end, Entry &entry, char *residuesStart);
    // The features of the "FT" lines of an entry's lines as parse leaves them. Records keep
    // them in this form until their features are first asked for: most records of a large
    // file are never looked at feature by feature, and the lines cost a fraction of the
    // features.
    static QList<QMFeaturePtr> decodeFeatureTable(QByteArrayView table);

    // Appends the entry to a QBuffer or writes it at the position of another device open for
    // writing. False, writing nothing, for a missing or unwritable device; false also when
    // the device takes less than all of the data.
    static bool write(const QMSequence &sequence, QIODevice *target);

    // Whether saving the record in the format loses annotation that "embl" keeps.
    static bool wouldGetLossyOutputWithFormat(const QMSequence &sequence, const QString &format);
};
