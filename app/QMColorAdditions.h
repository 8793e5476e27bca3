#pragma once

#include <QColor>

#include <optional>

class QMFeature;

// Fixed colours shared by every view that draws residues, traces, features or hits, so that
// editors, charts and outlines colour alike. Residue colours switch on the stored byte;
// upper and lower case give the same colour.
class QMColorAdditions
{
public:
    // A, C, G, T and U; none for any other byte.
    static std::optional<QColor> colorForNucleicAcid(char residue);
    // Chromatogram channels A, C, G, T (U as T); black for any other byte.
    static QColor traceColorForNucleicAcid(char residue);
    // Physico-chemical groups of the twenty amino acids; none for any other byte.
    static std::optional<QColor> colorForAminoAcid(char residue);
    // By the feature key, compared case-sensitively; light grey for unlisted keys.
    static QColor colorForFeature(const QMFeature &feature);
    // Bands of a hit's bit score: grey below 40, then blue, green, magenta and red.
    static QColor colorForBLASTScore(float score);
};
