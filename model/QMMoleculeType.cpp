/*
 * Turns free text into molecule-type flags and flags back into names. moleculeTypeWithString sends
 * a text through applyKind and applyRNAKind, where the first matching word decides, then settles
 * circularity and stores the text as given. The kind methods end in moleculeTypeWithNewFlags,
 * which adds flags and masks away those that contradict them. standardString and shortString walk
 * the flags from broad to narrow, and equality and hash use the resulting text together with the
 * flags.
 */
#include "model/QMMoleculeType.h"

namespace {

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    // A word counts anywhere in the text and in any letter case, so "total rna" holds "RNA".
    for (const char *word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// W may be empty or any prefix of the word, never longer than it.
bool isPrefixOf(const QString &text, QLatin1String word)
{
    // "prot" passes for "protein", "proteins" does not. An empty text passes for any word, so
    // applyKind takes it for the first one it tries, nucleic.
    return text.size() <= word.size() && word.startsWith(text, Qt::CaseInsensitive);
}

QMMoleculeType applyRNAKind(const QMMoleculeType &type, const QString &w)
{
    // The first hit wins, so a text with the words of two kinds gets the one tested earlier.
    if (containsAny(w, {"mRNA", "mess", "msg"}))
        return type.messengerRNAMoleculeType();
    if (containsAny(w, {"miRNA", "Micro"}))
        return type.microRNAMoleculeType();
    if (containsAny(w, {"scRNA", "SmallCytoplasm"}))
        return type.smallCytoplasmicRNAMoleculeType();
    if (containsAny(w, {"pre-RNA", "pre-mRNA", "preRNA", "premRNA"}))
        return type.preRNAMoleculeType();
    // Must come before the small nuclear test, whose "SmallNuc" and "Small Nuc" are also part of
    // the nucleolar words.
    if (containsAny(w, {"snoRNA", "SmallNucleol", "Small Nucleol"}))
        return type.smallNucleolarRNAMoleculeType();
    if (containsAny(w, {"snRNA", "SmallNuc", "Small Nuc"}))
        return type.smallNuclearRNAMoleculeType();
    if (containsAny(w, {"hnRNA", "HeterogeneousNuc"}))
        return type.heterogeneousNuclearRNAMoleculeType();
    if (containsAny(w, {"tRNA", "Transf"}))
        return type.transferRNAMoleculeType();
    if (containsAny(w, {"rRNA", "Ribosom"}))
        return type.ribosomalRNAMoleculeType();
    if (containsAny(w, {"ncRNA", "NonCod"}))
        return type.nonCodingRNAMoleculeType();
    // RNA without a known kind. A type that is already a narrower RNA keeps its flags here, since
    // it holds those of RNA.
    return type.rnaMoleculeType();
}

QMMoleculeType applyKind(const QMMoleculeType &type, const QString &w)
{
    // Abbreviations such as "n" or "nuc" end here; a longer text such as "Nucleic Acid" falls
    // through to the last test below.
    if (isPrefixOf(w, QLatin1String("nucleic")))
        return type.nucleicAcidMoleculeType();
    if (isPrefixOf(w, QLatin1String("protein")))
        return type.proteinMoleculeType();
    // DNA goes before RNA because "Deoxyribonucleic" also contains "Ribonucleic".
    if (containsAny(w, {"DNA", "Deoxy"})) {
        if (containsAny(w, {"gDNA", "genom"}))
            return type.genomicDNAMoleculeType();
        if (containsAny(w, {"cDNA", "comp"}))
            return type.complementaryDNAMoleculeType();
        return type.dnaMoleculeType();
    }
    if (containsAny(w, {"RNA", "Ribonucleic"}))
        return applyRNAKind(type, w);
    if (containsAny(w, {"PRT", "PROT", "Pept", "Amin", "AA"}))
        return type.proteinMoleculeType();
    // "NA" is part of "DNA" and "RNA" too, so this broad test has to stay behind theirs.
    if (containsAny(w, {"Nuc", "NA"}))
        return type.nucleicAcidMoleculeType();
    // No word was recognised: the flags stay as they were.
    return type;
}

} // namespace

QMMoleculeType QMMoleculeType::moleculeTypeWithNewFlags(quint32 newFlags, quint32 compatibleFlags) const
{
    // A type that already holds the flags is returned whole, custom text included, so asking an
    // mRNA for RNA does not widen it.
    if (has(newFlags))
        return *this;
    // The mask drops what contradicts the new kind: genomic DNA 0x2A asked for RNA gives 0x1E793 &
    // (0x12 | 0x2A) = 0x12. The old text described the old kind and is dropped.
    return {compatibleFlags & (newFlags | m_flags), QString()};
}

QMMoleculeType QMMoleculeType::circularMoleculeType() const
{
    if (isCircular())
        return *this;
    return {m_flags | Circular, m_string.isNull() ? QString() : QStringLiteral("Circular %1").arg(m_string)};
}

QMMoleculeType QMMoleculeType::nonCircularMoleculeType() const
{
    if (!isCircular())
        return *this;
    QString text = m_string;
    // The markers with a blank come first, so that "Circular DNA" becomes "DNA" without a leading
    // blank.
    for (const char *marker : {"circular ", " circular", "circular", "circ"}) {
        const QLatin1String word(marker);
        const qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            text = text.mid(at + word.size());
            break;
        }
    }
    return {m_flags & ~quint32(Circular), text};
}

QMMoleculeType QMMoleculeType::moleculeTypeWithString(const QString &w) const
{
    if (w == string())
        return *this;
    // Starts from the flags without their text, because the last line replaces the text with w
    // anyway.
    QMMoleculeType result = applyKind(QMMoleculeType(m_flags, QString()), w);
    if (w.contains(QLatin1String("circ"), Qt::CaseInsensitive))
        result = result.circularMoleculeType();
    else if (isCircular())
        result = result.nonCircularMoleculeType();
    return {result.m_flags, w};
}

QMMoleculeType QMMoleculeType::combineMoleculeType(const QMMoleculeType &other) const
{
    if (*this == other)
        return *this;
    // When one set of flags includes the other, the broader type is the answer, with its own text:
    // genomic DNA 0x2A and DNA 0xA give the DNA.
    if ((other.m_flags & m_flags) == other.m_flags)
        return other;
    if ((m_flags & other.m_flags) == m_flags)
        return *this;
    // Otherwise only the shared flags remain: mRNA 0x92 and rRNA 0x1112 give 0x12, plain RNA.
    return {m_flags & other.m_flags, m_string == other.m_string ? m_string : QString()};
}

QString QMMoleculeType::standardString() const
{
    const char *name = [this] {
        // Each step relies on the ones above having settled the broader kind. The names returned
        // here are words that applyKind and applyRNAKind recognise.
        if (!(m_flags & NucleicAcid))
            return (m_flags & Protein) ? "PRT" : "Unknown";
        if (m_flags & DNA)
            return (m_flags & GenomicDNA) ? "Genomic DNA" : (m_flags & ComplementaryDNA) ? "Complementary DNA" : "DNA";
        if (!(m_flags & RNA))
            return "Nucleic Acid";
        if (m_flags & MessengerRNA)
            return "mRNA";
        if (!(m_flags & NonCodingRNA))
            return "RNA";
        if (m_flags & SmallCytoplasmicRNA)
            return (m_flags & MicroRNA) ? "miRNA" : "scRNA";
        if (!(m_flags & NuclearRNA))
            return (m_flags & TransferRNA) ? "tRNA" : (m_flags & RibosomalRNA) ? "rRNA" : "ncRNA";
        if (m_flags & PreRNA)
            return "pre-RNA";
        if (m_flags & SmallNuclearRNA)
            return "snRNA";
        // Heterogeneous nuclear RNA has no flag of its own; it is what remains of nuclear RNA when
        // no narrower flag is set.
        return (m_flags & SmallNucleolarRNA) ? "snoRNA" : "hnRNA";
    }();
    const QString text = QLatin1String(name);
    return isCircular() ? QStringLiteral("Circular %1").arg(text) : text;
}

QString QMMoleculeType::shortString() const
{
    // Circularity and the custom text do not show here, and non-coding kinds all read "RNA".
    if (!(m_flags & NucleicAcid))
        return (m_flags & Protein) ? QStringLiteral("PRT") : QStringLiteral("???");
    if (m_flags & DNA)
        return QStringLiteral("DNA");
    if (!(m_flags & RNA))
        return QStringLiteral("Nuc");
    return (m_flags & MessengerRNA) ? QStringLiteral("mRNA") : QStringLiteral("RNA");
}

QString QMMoleculeType::description() const
{
    // Plain DNA gives "[0x0000000A:DNA]".
    return QString::asprintf("[0x%08X:", m_flags) + string() + QLatin1Char(']');
}

bool QMMoleculeType::isEqualToMoleculeType(const QMMoleculeType &other) const
{
    // Compares the text as shown, so a DNA type without custom text equals one whose custom text
    // is "DNA".
    return m_flags == other.m_flags && string() == other.string();
}

size_t QMMoleculeType::hash() const
{
    // Hashes the text that equality compares, so that equal types hash alike.
    return m_flags | ((qHash(string()) & 0xFFFFu) << 16);
}
