#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Finds a text in one-byte residues, ignoring letter case and comparing literally, without
// copying them: a chromosome is searched in place. A fast filter on up to four of the text's
// letters (the first two and the last two) picks the places that the full comparison then
// checks.
class QMCaselessByteSearch
{
public:
    // A text that no residue bytes can match (empty, or beyond Latin-1) finds nothing.
    explicit QMCaselessByteSearch(const QString &text);

    bool canMatch() const { return !m_needle.isEmpty(); }
    qsizetype length() const { return m_needle.size(); }
    // The first (last) occurrence lying wholly within [from, to) of the bytes.
    std::optional<qsizetype> findFirst(const char *bytes, qsizetype from, qsizetype to) const;
    std::optional<qsizetype> findLast(const char *bytes, qsizetype from, qsizetype to) const;

    // One letter of the text in both cases, for the filter.
    struct Probe
    {
        qsizetype offset;
        char lower;
        char upper;
    };

private:
    bool matchesAt(const char *bytes) const;

    // Folded to small letters.
    QByteArray m_needle;
    Probe m_probes[4]{};
    int m_probeCount = 0;
};
